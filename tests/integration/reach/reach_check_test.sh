#!/usr/bin/env bash
# The merge of reach reports against the unreached list, on small reports written here: which types fail,
# which are notes, and what --update writes.
#   reach_check_test.sh <reach-check.sh> <work folder>
set -uo pipefail
CHECK="$1"
WORK="$2"
rm -rf "$WORK" && mkdir -p "$WORK/reports"
failed=0
fail() {
    echo "FAILED: $1" >&2
    failed=1
}

# Two programs: A is reached by the second only, B by the first only, C and D by neither; the movie is not
# registered and never fails.
printf '# kind\tname\ttimes created or run\nactorcode\tA\t0\nactorcode\tB\t2\ngamestate\tC\t0\nmovie\tmenu.xml\t1\n' \
    >"$WORK/reports/1.txt"
printf 'actorcode\tA\t1\nactorcode\tB\t0\ngamestate\tC\t0\ngamestate\tD\t0\n' >"$WORK/reports/2.txt"

# case: expected status | list contents | output that must appear | output that must not
cases=(
    "1|gamestate C editor only|FAIL: gamestate D is registered but no run reaches it|FAIL: gamestate C"
    "0|gamestate C editor only\ngamestate D a later sample|0 failing|FAIL:"
    "0|# grouped\n\ngamestate C editor only\ngamestate D later\nactorcode B was unreached|note: actorcode B is reached now (2 times)|FAIL:"
    "0|gamestate C x\ngamestate D y\ndatagram Gone z|note: datagram Gone is on the list but registered no more|FAIL:"
    "1||FAIL: gamestate C is registered|FAIL: actorcode"
    # the same name under another kind is another type
    "1|actorcode C wrong kind\ngamestate D y|FAIL: gamestate C is registered|FAIL: gamestate D"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r status list present absent <<<"$entry"
    printf "$list\n" >"$WORK/list.txt"
    output="$(bash "$CHECK" --list "$WORK/list.txt" "$WORK/reports" 2>&1)"
    got=$?
    [ "$got" = "$status" ] || fail "list [$list]: status $got, expected $status: $output"
    [[ "$output" == *"$present"* ]] || fail "list [$list]: no '$present' in: $output"
    [[ "$output" != *"$absent"* ]] || fail "list [$list]: '$absent' in: $output"
done

# No reports at all is a failure, not an empty success.
mkdir -p "$WORK/none"
if bash "$CHECK" --list "$WORK/list.txt" "$WORK/none" >/dev/null 2>&1; then fail "an empty folder passed"; fi

# --update keeps known reasons, drops reached types, gives new ones the placeholder; the result passes.
printf 'gamestate C editor only\nactorcode B was unreached\n' >"$WORK/list.txt"
bash "$CHECK" --update --list "$WORK/list.txt" "$WORK/reports" >/dev/null || fail "--update failed"
entries="$(grep -v '^#' "$WORK/list.txt")"
expected="$(printf 'gamestate C editor only\ngamestate D (reason to be given)')"
[ "$entries" = "$expected" ] || fail "--update wrote [$entries], expected [$expected]"
bash "$CHECK" --list "$WORK/list.txt" "$WORK/reports" >/dev/null || fail "the updated list does not pass"

exit $failed
