#!/usr/bin/python3
"""Lists and dumps a compound file with olefile, the peer of the OLE2 reader's tests.

  ole_dump.py FILE FOLDER

writes every stream's bytes to FOLDER/<n> and FOLDER/manifest, one line per stream:
"<n>\t<size>\t<path with / between components>", and FOLDER/root, one line per entry of
the root storage in olefile's order: "<name>\t<size>\t<type>".
"""
import os
import sys

import olefile

path, folder = sys.argv[1], sys.argv[2]
ole = olefile.OleFileIO(path)
with open(os.path.join(folder, 'manifest'), 'w', encoding='utf-8') as manifest:
    for n, components in enumerate(ole.listdir(streams=True, storages=False)):
        name = '/'.join(components)
        data = ole.openstream(name).read()
        with open(os.path.join(folder, str(n)), 'wb') as out:
            out.write(data)
        manifest.write('%d\t%d\t%s\n' % (n, len(data), name))
with open(os.path.join(folder, 'root'), 'w', encoding='utf-8') as root:
    for entry in ole.root.kids:
        root.write('%s\t%d\t%d\n' % (entry.name, entry.size, entry.entry_type))
