// Tovaro — shared script of the VIP pages.
// Fills .clock with the time and date, offers a small seeded random helper so that
// scattered decorations look the same every time a page opens, and scatters glints.
(function () {
  "use strict";
  var days = ["日", "月", "火", "水", "木", "金", "土"];
  function pad(n) { return (n < 10 ? "0" : "") + n; }
  function tick() {
    var now = new Date();
    var els = document.querySelectorAll(".clock");
    for (var i = 0; i < els.length; i++) {
      els[i].innerHTML =
        '<span class="time">' + now.getHours() + ":" + pad(now.getMinutes()) + "</span>" +
        (now.getMonth() + 1) + "月" + now.getDate() + "日（" + days[now.getDay()] + "）";
    }
  }
  function random(seed) {
    // Park–Miller style generator: same seed, same sequence.
    var s = seed % 2147483647;
    if (s <= 0) s += 2147483646;
    return function () { s = (s * 16807) % 2147483647; return (s - 1) / 2147483646; };
  }
  var glintShape =
    '<svg viewBox="0 0 14 14" width="14" height="14"><path d="M7 0 L8.2 5.8 L14 7 L8.2 8.2 ' +
    'L7 14 L5.8 8.2 L0 7 L5.8 5.8 Z" fill="COLOR"/></svg>';
  window.Tovaro = {
    random: random,
    // Puts glints at the given spots ([left %, top %] pairs) into the element.
    glints: function (into, spots, color) {
      for (var i = 0; i < spots.length; i++) {
        var g = document.createElement("div");
        g.className = "glint";
        g.style.left = spots[i][0] + "%";
        g.style.top = spots[i][1] + "%";
        g.style.animationDelay = (-i * 0.77).toFixed(2) + "s";
        g.innerHTML = glintShape.replace("COLOR", color || "#fff4c2");
        into.appendChild(g);
      }
    }
  };
  document.addEventListener("DOMContentLoaded", function () {
    tick();
    setInterval(tick, 10000);
  });
})();
