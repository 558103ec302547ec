#!/usr/bin/env bash
# Start-up of a console run, whole processes against GNU diff: `vindle --cli -u` on two
# 2-line files vs `diff -u` (target: ratio 3 or less, vindle under 20 ms).
# Usage: bench/peers/startup.sh [RUNS]   (build vindle first; not run by CI)
#
# Last measured on the team machine, busy (41 paired runs, load average 24-29, both sides
# timed through `bash -c`): ratio 1.85-2.4, vindle 23-28 ms against diff 12 ms; peak memory
# 11 MiB against 3 MiB. Before (same load, alternating with the build of that time): ratio
# 3.2-3.5, vindle 39-53 ms. Earlier, before the GUI moved into its module: ratio 12.5, about
# 100 ms quiet and 120 ms of CPU time (the dynamic loader relocating the GUI toolkit's ~80
# libraries, three shells running `uname`, and the locale catalogues looked up in every
# folder of /usr/share/locale four times). Since then a console run in C or US English with
# no catalogue to find makes no wxLocale (its language table and catalogue searches were a
# third of the run), loads neither ICU nor Boost's shared library, and decodes small sides
# without a worker thread. What remains is mostly loading and initialising the shared
# libraries, wxWidgets base above all (about 40 % of the run's CPU time, before main), and
# the program's fixed set-up: the command line parsed twice, the script environment, the
# configuration read and compared. Then a run that runs no script builds no script
# environment, the console host takes over the host-choosing parse, and a configuration file
# in the program's own layout is serialised once (at exit) instead of twice: 10.5 M
# instructions a run instead of 13.3 M (callgrind); this script gave ratio 2.11-2.12
# against 2.19-2.34 for the build before (41 paired runs each, load average 19-25), and
# direct paired runs without the shell (200 each, alternating, load 20-23) 14.5 ms against
# 16.4 ms, ratio 0.88, where diff -u takes 3.4 ms. What remains is mostly the dynamic loader
# relocating libstdc++ and wxWidgets base (40 % of the instructions: their own symbol
# relocations, not the program's) and the configuration's parse. Linking the program with
# -Wl,-z,now costs 0.28 M instructions more (10.75 M: the 489 lazily bound calls resolved
# up front); -Wl,-O1,--hash-style=gnu changes nothing (the table is GNU-hashed already).
# Exporting only the symbols the GUI module names (a --dynamic-list instead of
# -rdynamic: 192 exported symbols instead of 8,147) changes nothing either (10.44 M
# instructions against 10.45 M): of the loader's 4.7 M instructions, the symbol look-ups
# are wxWidgets base binding 2,473 of its own symbols and libstdc++ 1,707 of its own,
# which no flag of the program reaches; -no-pie saves 16 of 443 page faults and
# -z pack-relative-relocs nothing measurable (40 runs each, load average 6).
# -static-libstdc++ would keep the shared libstdc++ loaded and relocated for wxWidgets.
# Later (callgrind, perf stat): 11.70 M instructions and 495 page faults a run instead of
# 13.52 M and 630 (the option table, the script names' cache and intern table, the line
# classes' first block, the exit); this script gave ratio 2.04 against 2.36 for the build
# before (41 paired runs each, load average 13-17). A page fault costs about 3.6 us of
# system time here, so faults weigh about as much as 10,000 instructions each.
# Then libcurl moved into the remote module, which only a run that hands over a remote job
# loads (its thirty libraries and curl_global_init's TLS set-up were 20 M instructions and
# about 450 page faults of every start), and libuuid and LibTomCrypt (with GMP and
# LibTomMath) are linked from their archives: 12.0 M instructions and 501 page faults a run
# instead of 32.8 M and 994 (callgrind, perf stat); this script gave ratio 3.28 (16 ms)
# against 5.41 (32 ms) for the build before, 41 paired runs each, load average 19; peak
# memory 12 MiB instead of 20 MiB. The floor: an empty program linking only wxWidgets base
# and libstdc++ takes 6.4 ms and 230 page faults here (vindle 13.5 ms and 507, diff -u 4.0 ms;
# perf stat, 30 runs, load 15-19), its relocations and static initialisers (one iconv_open
# loads glibc's UTF-32 module).
# Later: 19.7 M instructions a run instead of 21.6 M (callgrind; the source-control options
# applied without the plug-in's thread, whose 1 ms polls slept at every start, and one
# allocation for a text block and its bytes); this script gave ratio 1.75 / 2.06 against
# 2.14 / 1.99 for the build before (41 paired runs each, alternating, load average 22-27).
# Of what remains, parsing the four source-control descriptions (40 KB of XML) and running
# their detection scripts at every start is about 8.7 M instructions.
#
# The program runs in a settings folder of its own under $PEERS_DATA, made by a first run, so
# the timed runs read an existing configuration and (changing nothing) write none.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS=${1:-31}
VINDLE=$PEERS_BIN/vindle
[[ -x $VINDLE ]] || { echo "build vindle first" >&2; exit 1; }

D=$PEERS_DATA/startup
mkdir -p "$D/home"
printf 'first line\nsecond line\n' >"$D/a"
printf 'first line\nanother line\n' >"$D/b"
export HOME=$D/home XDG_CONFIG_HOME=$D/home/config
unset DISPLAY WAYLAND_DISPLAY

# The check first: the patch turns the first file into the second.
"$VINDLE" --cli -u "$D/a" "$D/b" >"$D/patch" || true
cp "$D/a" "$D/patched"
patch -s "$D/patched" <"$D/patch"
cmp -s "$D/patched" "$D/b" || { echo "start-up: the patch does not give the second file" >&2; exit 1; }

# diff exits 1 when the files differ: both sides accept 0 and 1 alike.
peer_compare "start-up: --cli -u on two 2-line files vs diff -u" "$RUNS" \
  "$VINDLE --cli -u $D/a $D/b || [ \$? -eq 1 ]" "diff -u $D/a $D/b || [ \$? -eq 1 ]"
peak() { /usr/bin/time -f %M bash -c "$1 >/dev/null 2>&1 || true" 2>&1 | tail -1; }
printf '%-58s peak memory: library %s KiB   peer %s KiB\n' "start-up" \
  "$(peak "$VINDLE --cli -u $D/a $D/b")" "$(peak "diff -u $D/a $D/b")"
