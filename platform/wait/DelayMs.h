#pragma once
// A wait that keeps the windows alive: every event of the program (paints, timer ticks,
// clicks) is handled while it waits, and it returns once strictly more than ms
// milliseconds have passed. Between events it sleeps instead of spinning.
// Any handler may run during the wait, including one that starts another wait.

void DelayMs(int ms);
