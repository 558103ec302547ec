#!/usr/bin/python3
"""Writes a settings file holding the options set NAME: the program's default options with the
folder report flags and report settings given as KEY=VALUE changed.

    report_options_set.py VINDLE WORK_DIR SETTINGS_OUT NAME [KEY=VALUE]...

Keys: the folder options' report flags ("summary", "details", "generate_identical",
"generate_orphans", "generate_different", "generate_conflicts",
"generate_binary_files_reports") and "generate_subdocuments_in_subfolder" (the reports
options); values "yes" or "no".

The program itself writes the defaults: a run on two one-file folders under WORK_DIR saves a
fresh settings file and an XML report whose options are the options in force."""
import copy
import os
import subprocess
import sys
import uuid
import xml.etree.ElementTree as ET

vindle, work, out, name = sys.argv[1:5]
changes = dict(argument.split("=", 1) for argument in sys.argv[5:])
for side in ("L", "R"):
    os.makedirs(os.path.join(work, side), exist_ok=True)
    with open(os.path.join(work, side, "f"), "w") as f:
        f.write("x\n")
fresh = os.path.join(work, "fresh.settings")
report = os.path.join(work, "defaults.xml")
for path in (fresh, report):
    if os.path.exists(path):
        os.remove(path)
subprocess.run([vindle, "--cli", "--app-settings-file", fresh, "-X", "xml", "-O", report,
                os.path.join(work, "L"), os.path.join(work, "R")],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

reported = ET.parse(report).getroot().find("options")
folders = copy.deepcopy(reported.find("document_types/item[@key='folders']"))
reports = folders.find("value/reports")
# A report writes dates in readable form; the settings keep their own (the default here).
folders.find("value/comparison/filters_options").attrib.pop("day_cutoff", None)

settings = ET.parse(fresh)
sessions = settings.getroot().find("sessions")
added = copy.deepcopy(sessions.find("item[@name='-']"))
added.set("name", name)
options = added.find("options")
options.set("preferred_name", name)
options.set("unique_id", uuid.uuid4().hex.upper())
types = options.find("document_types")
for old in types.findall("item[@key='folders']"):
    types.remove(old)
types.insert(0, folders)
for key, value in changes.items():
    if key == "generate_subdocuments_in_subfolder":
        options.find("reports_options").set(key, value)
    elif key in reports.attrib:
        reports.set(key, value)
    else:
        sys.exit("unknown key " + key)
sessions.append(added)
settings.write(out, encoding="utf-8", xml_declaration=True)
