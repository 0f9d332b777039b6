#!/usr/bin/env bash
# The clock window's checks under kwin (wmlib.sh).
source "$(dirname "$0")/wmlib.sh"
run_matrix kwin
