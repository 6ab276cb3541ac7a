#!/bin/bash
# One large `nearmiss simulate` run on a Slurm cluster: a job array whose
# task K plays the K-th of SHARDS slices of the players and writes its part
# to PARTS, then a merge job, started by Slurm only once every task has
# succeeded, that turns the parts into the run's report in REPORT (byte for
# byte the report one machine would have written).
#
# Run it on a login node with bash, not sbatch: it submits both jobs itself.
#   bash deploy/slurm/simulate.sbatch
# Any setting below can be given in the environment instead of edited here:
#   PLAYERS=100000 SHARDS=64 bash deploy/slurm/simulate.sbatch
# Watch the jobs with `squeue --me`; each task logs to nearmiss-simulate-JOB-TASK.log.
#
#SBATCH --job-name=nearmiss-simulate
#SBATCH --cpus-per-task=16
#SBATCH --time=04:00:00
#SBATCH --output=nearmiss-simulate-%A-%a.log
set -euo pipefail

# --- The run: edit these, or set them in the environment. -------------------
# The program, at a path every node sees.
NEARMISS=${NEARMISS:-/opt/nearmiss/bin/nearmiss}
# The settings documents, separated by spaces (no spaces inside a path); the
# first is the one the others are compared with.
CONFIGS=${CONFIGS:-"$HOME/nearmiss/A.json $HOME/nearmiss/B.json"}
PLAYERS=${PLAYERS:-10000}
LEVELS=${LEVELS:-100}
PROFILES=${PROFILES:-casual:100}
SEED=${SEED:-1}
# How many tasks, and so how many parts, the players are dealt into.
SHARDS=${SHARDS:-16}
# Folders on a disk every node sees: the parts, and the merged report.
PARTS=${PARTS:-$HOME/nearmiss/parts}
REPORT=${REPORT:-$HOME/nearmiss/report}
# ------------------------------------------------------------------------------

configs=()
for config in $CONFIGS; do configs+=(--config "$config"); done

if [ "${1:-}" = merge ]; then
    # The merge job: it starts once every task succeeded, so every part is there.
    exec "$NEARMISS" simulate --merge "$PARTS"/part-*-of-"$SHARDS".json --out "$REPORT"
elif [ -n "${SLURM_ARRAY_TASK_ID:-}" ]; then
    # One task of the array: its shard, on the cores Slurm gave it (not the node's).
    exec "$NEARMISS" simulate --players "$PLAYERS" --levels "$LEVELS" --profiles "$PROFILES" \
        "${configs[@]}" --seed "$SEED" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
        --shard "$SLURM_ARRAY_TASK_ID/$SHARDS" --out "$PARTS"
elif [ -z "${SLURM_JOB_ID:-}" ]; then
    # On the login node: submit the array (tasks 1 to SHARDS; sbatch passes
    # this environment on to them), then the merge, which waits for all of it.
    mkdir -p "$PARTS"
    array=$(sbatch --parsable --array=1-"$SHARDS" "$0")
    array=${array%%;*}
    merge=$(sbatch --parsable --dependency=afterok:"$array" --job-name=nearmiss-merge \
        --cpus-per-task=1 --output=nearmiss-merge-%j.log "$0" merge)
    echo "submitted the shards as job $array and their merge as job ${merge%%;*}"
else
    echo "simulate.sbatch: run it with bash on a login node; it submits its own jobs" >&2
    exit 2
fi
