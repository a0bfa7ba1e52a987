# A stand-in for a screen reader on the accessibility bus: it listens for what a reader
# follows (focus, caret, text changes) and, as a reader does, reads the line at the caret
# of each event's source. Stops on SIGTERM and says how many events it heard.
import signal
import sys

import pyatspi

heard = 0


def on_event(event):
    global heard
    heard += 1
    try:
        source = event.source
        source.name
        source.getRole()
        text = source.queryText()
        text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
    except Exception:
        pass


def stop(*_):
    sys.stderr.write("screen reader: %d events heard\n" % heard)
    pyatspi.Registry.stop()


for kind in ("object:text-changed", "object:text-caret-moved", "object:text-selection-changed",
             "object:state-changed:focused", "focus:"):
    pyatspi.Registry.registerEventListener(on_event, kind)
signal.signal(signal.SIGTERM, stop)
pyatspi.Registry.start()
