#!/usr/bin/python3
"""Builds the document corpus of the extractor tests: seed documents written with odfpy
and python-docx, converted by LibreOffice into the formats the extractors read.

  make-corpus.py OUTPUT_FOLDER

OUTPUT_FOLDER receives seeds/ (the written documents) and one folder per target format
(doc/, docx/, odt/, rtf/) holding every seed converted, plus expected/<seed>.txt, the
seed's paragraphs one per line. The folder is rebuilt only when this script changed since
it was last built (stamp: the script's SHA-256). Each format is one batched soffice run
with its own profile in the output folder, so no user profile is touched.
"""
import hashlib
import os
import shutil
import subprocess
import sys

import docx
from odf.opendocument import OpenDocumentText
from odf.table import Table, TableCell, TableColumn, TableRow
from odf.text import H, P

FORMATS = {'doc': 'doc:MS Word 97', 'docx': 'docx:MS Word 2007 XML', 'odt': 'odt',
           'rtf': 'rtf'}

# Paragraph texts of the seeds: plain, accented, other scripts, symbols, a long one.
TEXTS = {
    'plain': ['First paragraph of the plain seed.', 'Second paragraph.', 'Third and last.'],
    'accents': ['Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e', '\u00c9t\u00e9 \u00e0 Z\u00fcrich',
                'Gr\u00fc\u00dfe, \u0142\u00f3d\u017a, \u0161\u010d\u0159\u017e'],
    'scripts': ['\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac', '\u0420\u0443\u0441\u0441\u043a\u0438\u0439',
                '\u65e5\u672c\u8a9e\u306e\u6587', '\u20ac 12 \u2014 \u201cquoted\u201d'],
    'long': ['Word %d of a long paragraph.' % i for i in range(400)],
}


def write_odt(path, paragraphs, with_table):
    document = OpenDocumentText()
    document.text.addElement(H(outlinelevel=1, text='Heading'))
    for text in paragraphs:
        document.text.addElement(P(text=text))
    if with_table:
        table = Table(name='T1')
        table.addElement(TableColumn(numbercolumnsrepeated=2))
        for row_number in range(2):
            row = TableRow()
            for column in range(2):
                cell = TableCell()
                cell.addElement(P(text='cell %d.%d' % (row_number, column)))
                row.addElement(cell)
            table.addElement(row)
        document.text.addElement(table)
    document.save(path)


def write_docx(path, paragraphs, with_table):
    document = docx.Document()
    document.add_heading('Heading', level=1)
    for text in paragraphs:
        document.add_paragraph(text)
    if with_table:
        table = document.add_table(rows=2, cols=2)
        for row_number in range(2):
            for column in range(2):
                table.cell(row_number, column).text = 'cell %d.%d' % (row_number, column)
    document.save(path)


def build(output):
    seeds = os.path.join(output, 'seeds')
    expected = os.path.join(output, 'expected')
    os.makedirs(seeds)
    os.makedirs(expected)
    for name, paragraphs in TEXTS.items():
        write_odt(os.path.join(seeds, name + '-odf.odt'), paragraphs, name == 'plain')
        write_docx(os.path.join(seeds, name + '-ooxml.docx'), paragraphs, name == 'plain')
        with open(os.path.join(expected, name + '.txt'), 'w', encoding='utf-8') as out:
            out.write('\n'.join(paragraphs) + '\n')
    inputs = sorted(os.path.join(seeds, name) for name in os.listdir(seeds))
    for folder, target in FORMATS.items():
        profile = os.path.join(output, 'profile-' + folder)
        subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless',
                        '--norestore', '--convert-to', target, '--outdir',
                        os.path.join(output, folder)] + inputs,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        shutil.rmtree(profile, ignore_errors=True)
        made = os.listdir(os.path.join(output, folder))
        if len(made) != len(inputs):
            sys.exit('soffice made %d of %d %s files' % (len(made), len(inputs), folder))


def main():
    output = os.path.abspath(sys.argv[1])
    with open(os.path.abspath(__file__), 'rb') as script:
        digest = hashlib.sha256(script.read()).hexdigest()
    stamp = os.path.join(output, 'stamp')
    if os.path.exists(stamp) and open(stamp).read() == digest:
        return
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    build(output)
    with open(stamp, 'w') as out:
        out.write(digest)


if __name__ == '__main__':
    main()
