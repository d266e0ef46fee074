#!/usr/bin/env bash
# Stops pack, copy and import with kill -9 at random moments and checks the files afterwards.
#
#   tools/crashtest/crashtest.sh BUILD_DIR [RUNS] [SITES]
#
# For each of RUNS runs (default 20) of pack, copy and import, on a data file of SITES site records
# with ten birds each (default 20000), avilog32-maintain is started on a fresh copy of the files
# and killed with SIGKILL after a random part of the time an undisturbed run takes. Then, with the
# sqlite3 shell (which also rolls back a change the killed program left unfinished):
#   - PRAGMA integrity_check must say ok for every data file;
#   - pack: the file is either byte for byte as before, or packed (the same records, no free
#     pages); a PACKED.MDB left behind is reported as complete or partial;
#   - copy: the new file is either absent or complete (the settings and saved queries of the
#     source, no records); nothing but "~temp.mdb" (and its journal) is left beside it, and the
#     next copy to the same name works and leaves no scratch file;
#   - import: the destination holds either exactly its records from before or exactly those of a
#     complete import; the source is unchanged.
# Prints one line per run and a summary; exits 1 if any run breaks a rule.
set -euo pipefail

build=${1:?usage: crashtest.sh BUILD_DIR [RUNS] [SITES]}
runs=${2:-20}
sites=${3:-20000}
maintain=$build/tools/crashtest/avilog32-maintain
datagen=$build/tools/datagen/avilog32-datagen
for tool in "$maintain" "$datagen" sqlite3; do
    command -v "$tool" >/dev/null || { echo "crashtest: $tool not found" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

records() { sqlite3 "$1" .dump | sha256sum | cut -d' ' -f1; }
bytes() { sha256sum "$1" | cut -d' ' -f1; }
integrity() { sqlite3 "$1" "PRAGMA integrity_check" 2>&1 | tr '\n' ' ' | sed 's/ $//'; }
freepages() { sqlite3 "$1" "PRAGMA freelist_count"; }
now() { date +%s.%N; }
# A random moment between 2 % and 110 % of the given seconds (a few runs may end before it).
moment() { awk -v t="$1" -v r="$RANDOM" 'BEGIN { printf "%.3f", t * (0.02 + 1.08 * r / 32767) }'; }
# The last percentage the program reported before it was stopped.
reached() { grep -o '^[0-9]*%' "$1" | tail -1 || true; }

# Runs a command in the background and kills it after `after` seconds; "killed" or "finished".
run_and_kill() {
    local after=$1 log=$2; shift 2
    "$@" --progress >"$log" 2>&1 &
    local pid=$!
    sleep "$after"
    if kill -9 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null || true
        echo killed
    else
        wait "$pid" 2>/dev/null || true
        echo finished
    fi
}

echo "Making the data files ($sites site records with 10 birds each) ..."
"$datagen" --sites "$sites" --seed 7 "$work/big.mdb" >/dev/null
# Pack has something to do: a third of the site records, and their birds, are deleted.
sqlite3 "$work/big.mdb" "PRAGMA foreign_keys = ON; DELETE FROM SITLOG WHERE RECNO % 3 = 0;"
"$datagen" --sites $((sites / 10)) --seed 8 "$work/dest.mdb" >/dev/null
[ "$(integrity "$work/big.mdb")" = ok ] || { echo "crashtest: the generated file is not sound" >&2; exit 2; }

# ---- pack
original_bytes=$(bytes "$work/big.mdb")
original_records=$(records "$work/big.mdb")
mkdir -p "$work/pack"
cp "$work/big.mdb" "$work/pack/log.mdb"
start=$(now)
"$maintain" pack "$work/pack/log.mdb" --progress >/dev/null 2>&1
pack_seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
[ "$(records "$work/pack/log.mdb")" = "$original_records" ] || { echo "crashtest: an undisturbed pack changed the records" >&2; exit 2; }
echo "An undisturbed pack takes $pack_seconds s."

declare -A pack_outcomes=()
for run in $(seq 1 "$runs"); do
    rm -rf "$work/pack" && mkdir -p "$work/pack"
    cp "$work/big.mdb" "$work/pack/log.mdb"
    after=$(moment "$pack_seconds")
    how=$(run_and_kill "$after" "$work/pack.log" "$maintain" pack "$work/pack/log.mdb")
    at=$(reached "$work/pack.log")
    file="$work/pack/log.mdb"
    check=$(integrity "$file")
    if [ "$check" != ok ]; then
        state="BROKEN (integrity: $check)"
    elif [ "$(bytes "$file")" = "$original_bytes" ]; then
        state="as before"
    elif [ "$(records "$file")" = "$original_records" ] && [ "$(freepages "$file")" = 0 ]; then
        state="packed"
    else
        state="BROKEN (records differ)"
    fi
    left=""
    if [ -e "$work/pack/PACKED.MDB" ]; then
        if [ "$(integrity "$work/pack/PACKED.MDB")" = ok ] && [ "$(records "$work/pack/PACKED.MDB")" = "$original_records" ]; then
            left="; a complete PACKED.MDB is left"
        else
            left="; a partial PACKED.MDB is left (the next pack reports it)"
        fi
    fi
    others=$(cd "$work/pack" && ls -A | grep -v -x -e log.mdb -e PACKED.MDB | tr '\n' ' ' || true)
    [ -n "$others" ] && left="$left; also left: $others"
    case $state in BROKEN*) failures=$((failures + 1)) ;; esac
    pack_outcomes[$state]=$(( ${pack_outcomes[$state]:-0} + 1 ))
    printf 'pack   %2d: %-8s after %6ss at %4s: %s%s\n' "$run" "$how" "$after" "${at:-0%}" "$state" "$left"
done

# ---- copy
# The source gets large saved queries, so that writing the new file takes a while.
cp "$work/big.mdb" "$work/copysource.mdb"
sqlite3 "$work/copysource.mdb" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
    INSERT INTO QUERY (NAME, SQL) SELECT 'long ' || i, 'select * from SITLOG where f1 = ''' || hex(randomblob(50000)) || '''' FROM n;"
# What a new file must hold: no site or bird records, the settings and saved queries of the source.
kept() { sqlite3 "$1" "SELECT 'S', count(*) FROM SITLOG; SELECT 'B', count(*) FROM BIRDS; SELECT * FROM VARS; SELECT * FROM QUERY;" | sha256sum | cut -d' ' -f1; }
copy_expected=$(sqlite3 "$work/copysource.mdb" "SELECT 'S', 0; SELECT 'B', 0; SELECT * FROM VARS; SELECT * FROM QUERY;" | sha256sum | cut -d' ' -f1)
copy_source_bytes=$(bytes "$work/copysource.mdb")
mkdir -p "$work/copy"
start=$(now)
"$maintain" copy "$work/copysource.mdb" "$work/copy/new.mdb" --progress >/dev/null 2>&1
copy_seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
[ "$(kept "$work/copy/new.mdb")" = "$copy_expected" ] || { echo "crashtest: an undisturbed copy is not what it should be" >&2; exit 2; }
echo "An undisturbed copy takes $copy_seconds s."

declare -A copy_outcomes=()
for run in $(seq 1 "$runs"); do
    rm -rf "$work/copy" && mkdir -p "$work/copy"
    after=$(moment "$copy_seconds")
    how=$(run_and_kill "$after" "$work/copy.log" "$maintain" copy "$work/copysource.mdb" "$work/copy/new.mdb")
    at=$(reached "$work/copy.log")
    file="$work/copy/new.mdb"
    if [ ! -e "$file" ]; then
        state="no new file"
    elif [ "$(integrity "$file")" != ok ]; then
        state="BROKEN (integrity: $(integrity "$file"))"
    elif [ "$(kept "$file")" = "$copy_expected" ]; then
        state="complete"
    else
        state="BROKEN (a part of a file under the new name)"
    fi
    others=$(cd "$work/copy" && ls -A | grep -v -x -e new.mdb -e '~temp.mdb' -e '~temp.mdb-journal' | tr '\n' ' ' || true)
    [ -n "$others" ] && state="$state; BROKEN: also left: $others"
    # The next copy to the same name works and leaves no scratch file.
    rm -f "$file"
    if ! "$maintain" copy "$work/copysource.mdb" "$file" >/dev/null 2>&1 || [ "$(kept "$file")" != "$copy_expected" ]; then
        state="$state; BROKEN: the next copy failed"
    elif [ "$(cd "$work/copy" && ls -A | tr '\n' ' ')" != "new.mdb " ]; then
        state="$state; BROKEN: the next copy left $(cd "$work/copy" && ls -A | tr '\n' ' ')"
    fi
    [ "$(bytes "$work/copysource.mdb")" = "$copy_source_bytes" ] || state="$state; BROKEN source"
    case $state in *BROKEN*) failures=$((failures + 1)) ;; esac
    copy_outcomes[$state]=$(( ${copy_outcomes[$state]:-0} + 1 ))
    printf 'copy   %2d: %-8s after %6ss at %4s: %s\n' "$run" "$how" "$after" "${at:-0%}" "$state"
done

# ---- import
source_records=$(records "$work/big.mdb")
before_records=$(records "$work/dest.mdb")
mkdir -p "$work/import"
cp "$work/dest.mdb" "$work/import/dest.mdb"
cp "$work/big.mdb" "$work/import/source.mdb"
start=$(now)
"$maintain" import "$work/import/dest.mdb" "$work/import/source.mdb" --progress >/dev/null 2>&1
import_seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
complete_records=$(records "$work/import/dest.mdb")
echo "An undisturbed import takes $import_seconds s."

declare -A import_outcomes=()
for run in $(seq 1 "$runs"); do
    rm -rf "$work/import" && mkdir -p "$work/import"
    cp "$work/dest.mdb" "$work/import/dest.mdb"
    cp "$work/big.mdb" "$work/import/source.mdb"
    after=$(moment "$import_seconds")
    how=$(run_and_kill "$after" "$work/import.log" "$maintain" import "$work/import/dest.mdb" "$work/import/source.mdb")
    at=$(reached "$work/import.log")
    journal=""
    [ -e "$work/import/dest.mdb-journal" ] && journal=" (an unfinished change was rolled back)"
    check=$(integrity "$work/import/dest.mdb")
    now_records=$(records "$work/import/dest.mdb")
    if [ "$check" != ok ]; then
        state="BROKEN (integrity: $check)"
    elif [ "$now_records" = "$before_records" ]; then
        state="as before$journal"
    elif [ "$now_records" = "$complete_records" ]; then
        state="complete"
    else
        state="BROKEN (a part of the import stayed)"
    fi
    if [ "$(integrity "$work/import/source.mdb")" != ok ] || [ "$(records "$work/import/source.mdb")" != "$source_records" ]; then
        state="$state; BROKEN source"
    fi
    case $state in *BROKEN*) failures=$((failures + 1)) ;; esac
    key=${state% (an unfinished*}
    import_outcomes[$key]=$(( ${import_outcomes[$key]:-0} + 1 ))
    printf 'import %2d: %-8s after %6ss at %4s: %s\n' "$run" "$how" "$after" "${at:-0%}" "$state"
done

echo
echo "Summary ($runs runs each):"
for state in "${!pack_outcomes[@]}"; do echo "  pack:   ${pack_outcomes[$state]} x $state"; done
for state in "${!copy_outcomes[@]}"; do echo "  copy:   ${copy_outcomes[$state]} x $state"; done
for state in "${!import_outcomes[@]}"; do echo "  import: ${import_outcomes[$state]} x $state"; done
if [ "$failures" -gt 0 ]; then
    echo "$failures runs broke a rule."
    exit 1
fi
echo "Every file was either as before or complete, and PRAGMA integrity_check said ok."
