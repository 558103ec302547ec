#!/usr/bin/python3
"""The SAX reader's peers: python3's expat and zip members of the corpus packages.

  sax_peer.py events FILE...      one line of events per file, from expat (namespace
                                  processing off, buffer_text on), in the format of the
                                  reader's recording handler; "malformed" when expat refuses
  sax_peer.py members FOLDER OUT  writes every .xml member of every package under FOLDER
                                  into OUT (flattened names), one file each
"""
import os
import sys
import xml.parsers.expat
import zipfile


def escape(text):
    return text.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('|', '\\|')


def events(path):
    log = []
    parser = xml.parsers.expat.ParserCreate()
    parser.buffer_text = True
    parser.ordered_attributes = True
    parser.StartElementHandler = lambda name, attrs: log.append('start ' + name)
    parser.EndElementHandler = lambda name: log.append('end ' + name)
    parser.CharacterDataHandler = lambda data: log.append('chars ' + escape(data))
    parser.ProcessingInstructionHandler = lambda target, data: log.append(
        'pi ' + target + '|' + escape(data))
    with open(path, 'rb') as f:
        try:
            parser.Parse(f.read(), True)
        except xml.parsers.expat.ExpatError:
            return 'malformed'
    # Character data that expat splits around references or CDATA sections is joined.
    joined = []
    for line in log:
        if line.startswith('chars ') and joined and joined[-1].startswith('chars '):
            joined[-1] += line[len('chars '):]
        else:
            joined.append(line)
    return '\t'.join(joined)


def main():
    if sys.argv[1] == 'events':
        for path in sys.argv[2:]:
            print(events(path))
    elif sys.argv[1] == 'members':
        folder, out = sys.argv[2], sys.argv[3]
        for root, _, files in sorted(os.walk(folder)):
            for name in sorted(files):
                if not name.endswith(('.docx', '.odt')):
                    continue
                with zipfile.ZipFile(os.path.join(root, name)) as package:
                    for member in package.namelist():
                        if member.endswith('.xml'):
                            target = os.path.join(out, name + '--' + member.replace('/', '_'))
                            with open(target, 'wb') as f:
                                f.write(package.read(member))


if __name__ == '__main__':
    main()
