#!/usr/bin/env bash
# The clock window's checks under xfwm4 (wmlib.sh).
source "$(dirname "$0")/wmlib.sh"
run_matrix xfwm4
