# Sourced by the idle benchmarks: what a process has used so far, read from /proc.
#
#   ticks PID    user and system clock ticks (hz of them a second)
#   wakes PID    the times its threads have slept and been woken (voluntary switches)
#   wakes1 PID   the same for its main thread alone
#   median       the median of the numbers on standard input, one a line

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
wakes() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt/ { n += $2 } END { print n + 0 }'; }
wakes1() { awk '/^voluntary_ctxt/ { print $2 }' "/proc/$1/status"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
