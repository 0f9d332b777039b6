#!/usr/bin/env bash
# The clock window's checks under openbox (wmlib.sh).
source "$(dirname "$0")/wmlib.sh"
run_matrix openbox
