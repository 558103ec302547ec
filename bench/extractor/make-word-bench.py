#!/usr/bin/python3
"""Writes the Word benchmark's document: PARAGRAPHS paragraphs (a 2x2 table after every
50th, a page-number field in every 100th) with python-docx, converted to Word 97 by
LibreOffice.

  make-word-bench.py OUTPUT.doc PARAGRAPHS
"""
import os
import shutil
import subprocess
import sys
import tempfile

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn


def page_field(paragraph):
    field = OxmlElement('w:fldSimple')
    field.set(qn('w:instr'), ' PAGE ')
    run = OxmlElement('w:r')
    text = OxmlElement('w:t')
    text.text = '1'
    run.append(text)
    field.append(run)
    paragraph._p.append(field)


def main():
    output = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2])
    work = tempfile.mkdtemp(prefix='vindle-word-bench-')
    try:
        document = docx.Document()
        for i in range(count):
            paragraph = document.add_paragraph(
                'Paragraph %d of the benchmark document, with some words to extract.' % i)
            if i % 100 == 0:
                page_field(paragraph)
            if i % 50 == 49:
                table = document.add_table(rows=2, cols=2)
                for r in range(2):
                    for c in range(2):
                        table.cell(r, c).text = 'cell %d.%d.%d' % (i, r, c)
        source = os.path.join(work, 'bench.docx')
        document.save(source)
        subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(work, 'profile'),
                        '--headless', '--norestore', '--convert-to', 'doc:MS Word 97',
                        '--outdir', work, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(work, 'bench.doc'), output)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
