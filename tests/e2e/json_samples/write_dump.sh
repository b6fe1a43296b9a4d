#!/bin/sh
# Stands in for the program: "writes" the sample named by GLOAM_SAMPLE as its
# dump, and GLOAM_LOG_LINE (when set) into its log.
cp "$GLOAM_SAMPLE" dump.json
if [ -n "${GLOAM_LOG_LINE:-}" ]; then
  while [ $# -gt 0 ]; do
    if [ "$1" = "--data-dir" ]; then echo "$GLOAM_LOG_LINE" >> "$2/gloamhollow.log"; fi
    shift
  done
fi
