#!/bin/sh
# Stands in for the program: "writes" the sample named by GLOAM_SAMPLE as its dump.
cp "$GLOAM_SAMPLE" dump.json
