// Tovaro — shared script of the standby / new-mail pages.
// Fills .clock with the time and date, and offers a small seeded random helper
// so that the scattered decorations look the same every time a page opens.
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
  window.Tovaro = {
    // Park–Miller style generator: same seed, same sequence.
    random: function (seed) {
      var s = seed % 2147483647;
      if (s <= 0) s += 2147483646;
      return function () { s = (s * 16807) % 2147483647; return (s - 1) / 2147483646; };
    }
  };
  document.addEventListener("DOMContentLoaded", function () {
    tick();
    setInterval(tick, 10000);
  });
})();
