#!/usr/bin/env bash
# Merges the reach reports that the test runs left (one per program start, KELVARAN_REACH_REPORT) and
# compares what they reached with what the program registers: every registered type that no run reached
# fails the check unless tests/integration/unreached.txt lists it with a reason. A listed type that some
# run did reach is named as a note, so the list can shrink.
#
#   scripts/reach-check.sh [--list FILE] [REPORT_FOLDER]           check (default folder: build/test/reach)
#   scripts/reach-check.sh --update [--list FILE] [REPORT_FOLDER]  rewrite the list from the reports
#
# --update keeps the reasons of types still unreached, drops the types now reached and gives new ones a
# placeholder reason to be replaced by a real one. It reads only the reports: no suite is run again.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LIST="$ROOT/tests/integration/unreached.txt"
FOLDER="$ROOT/build/test/reach"
UPDATE=0
while (($#)); do
    case "$1" in
    --update) UPDATE=1 ;;
    --list)
        LIST="$2"
        shift
        ;;
    *) FOLDER="$1" ;;
    esac
    shift
done
PLACEHOLDER="(reason to be given)"

shopt -s nullglob
reports=("$FOLDER"/*.txt)
if ((${#reports[@]} == 0)); then
    echo "reach: no reports in $FOLDER (run the tests first)" >&2
    exit 1
fi
listed="$LIST"
[ -f "$LIST" ] || listed=/dev/null

# Reports: "kind<TAB>name<TAB>count" lines. The list: "kind name reason..." lines, '#' comments.
awk -v update="$UPDATE" -v placeholder="$PLACEHOLDER" -v reports="${#reports[@]}" -v listfile="$LIST" '
    FNR == 1 { inList = (FILENAME == ARGV[1]) }
    inList {
        if ($0 ~ /^[ \t]*(#|$)/) next
        key = $1 "\t" $2
        reason = $0
        sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, "", reason)
        if (reason == "") reason = placeholder
        listedReason[key] = reason
        next
    }
    /^#/ || NF < 3 { next }
    {
        key = $1 "\t" $2
        registered[key] = 1
        total[key] += $3
    }
    END {
        failures = 0; reached = 0; count = 0; onList = 0
        n = 0
        for (key in registered) keys[++n] = key
        # Sorted, so the output and the rewritten list do not depend on hashing.
        for (i = 2; i <= n; ++i) { v = keys[i]; for (j = i - 1; j >= 1 && keys[j] > v; --j) keys[j + 1] = keys[j]; keys[j + 1] = v }
        for (i = 1; i <= n; ++i) {
            key = keys[i]; split(key, part, "\t")
            # Movies have no registration: they show only when opened.
            if (part[1] == "movie") continue
            ++count
            if (total[key] > 0) {
                ++reached
                if (key in listedReason)
                    printf "reach: note: %s %s is reached now (%d times): take it off the list\n", part[1], part[2], total[key]
                continue
            }
            if (key in listedReason) { ++onList; unreached[key] = listedReason[key]; continue }
            unreached[key] = placeholder
            if (!update) {
                printf "reach: FAIL: %s %s is registered but no run reaches it\n", part[1], part[2]
                ++failures
            }
        }
        for (key in listedReason)
            if (!(key in registered)) {
                split(key, part, "\t")
                printf "reach: note: %s %s is on the list but registered no more: take it off the list\n", part[1], part[2]
            }
        if (update) {
            print "# Registered types that no test run reaches, one a line: kind, name, why. Written by" > listfile
            print "# scripts/reach-check.sh --update from the reports of a whole test run; replace each" > listfile
            print "# placeholder reason by the real one." > listfile
            for (i = 1; i <= n; ++i) {
                key = keys[i]
                if (!(key in unreached)) continue
                split(key, part, "\t")
                printf "%s %s %s\n", part[1], part[2], unreached[key] > listfile
            }
            close(listfile)
            printf "reach: %d registered types, %d reached; the list now holds %d\n", count, reached, count - reached
            exit 0
        }
        printf "reach: %d reports, %d registered types, %d reached, %d on the unreached list, %d failing\n", reports, count, reached, onList, failures
        exit (failures > 0)
    }
'  "$listed" "${reports[@]}"
