#!/usr/bin/python3
"""Writes a settings file holding the options set "differences": the program's default folder
options with identical items hidden, so that `vindle --cli` lists only what `diff -rq` prints.

    folder_options_set.py VINDLE WORK_DIR SETTINGS_OUT

The program itself writes the defaults: a run on two one-file folders under WORK_DIR saves a
fresh settings file and an XML report whose options are the folder options in force."""
import copy
import os
import subprocess
import sys
import uuid
import xml.etree.ElementTree as ET

vindle, work, out = sys.argv[1:4]
os.makedirs(os.path.join(work, "L"), exist_ok=True)
os.makedirs(os.path.join(work, "R"), exist_ok=True)
for side in ("L", "R"):
    with open(os.path.join(work, side, "f"), "w") as f:
        f.write("x\n")
fresh = os.path.join(work, "fresh.settings")
report = os.path.join(work, "report.xml")
for path in (fresh, report):
    if os.path.exists(path):
        os.remove(path)
# The first load of a missing settings file warns; the run still saves the defaults.
subprocess.run([vindle, "--cli", "--app-settings-file", fresh, "-X", "xml", "-O", report,
                os.path.join(work, "L"), os.path.join(work, "R")],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

folders = ET.parse(report).getroot().find("options/document_types/item[@key='folders']")
filters = folders.find("value/comparison/filters_options")
filters.set("display_identical", "no")
# A report writes dates in readable form; the settings keep their own (the default here).
filters.attrib.pop("day_cutoff", None)

settings = ET.parse(fresh)
sessions = settings.getroot().find("sessions")
added = copy.deepcopy(sessions.find("item[@name='-']"))
added.set("name", "differences")
options = added.find("options")
options.set("preferred_name", "differences")
options.set("unique_id", uuid.uuid4().hex.upper())
types = options.find("document_types")
for old in types.findall("item[@key='folders']"):
    types.remove(old)
types.insert(0, folders)
sessions.append(added)
settings.write(out, encoding="utf-8", xml_declaration=True)
