# Sourced by the idle benchmarks: what a process has used so far, read from /proc.
#
#   cpu_us PID   the CPU time its threads have used, in microseconds: the running ones to
#                the nanosecond (schedstat), the ended ones to the clock tick (the process's
#                own count beyond its running threads'); a share of a core over a minute
#                then varies by far less than a clock tick's 1/6000
#   wakes PID    the times its threads have slept and been woken (voluntary switches)
#   wakes1 PID   the same for its main thread alone
#   median       the median of the numbers on standard input, one a line

hz=$(getconf CLK_TCK)
cpu_us() {
  # A thread's name in its stat may hold blanks: the fields are counted after its ')'.
  awk -v hz="$hz" -v whole="/proc/$1/stat" '
    FILENAME ~ /schedstat$/ { ns += $1; next }
    { sub(/^.*\) /, ""); if (FILENAME == whole) all = $12 + $13; else live += $12 + $13 }
    END { printf "%.0f\n", ns / 1000 + (all - live) * 1000000 / hz }' \
    "/proc/$1/stat" /proc/"$1"/task/*/stat /proc/"$1"/task/*/schedstat 2>/dev/null
}
wakes() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt/ { n += $2 } END { print n + 0 }'; }
wakes1() { awk '/^voluntary_ctxt/ { print $2 }' "/proc/$1/status"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
