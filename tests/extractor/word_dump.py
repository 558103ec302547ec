#!/usr/bin/python3
"""Prints what a Word 97-2003 document's FIB and CLX hold, read with python3-olefile and
struct: "nFib flags ccpText pieces" then one "cp fc" line per piece and the end CP (fc 0).

  word_dump.py DOCUMENT
  word_dump.py --encrypt DOCUMENT     sets fEncrypted in place and moves fcClx past the end
                                      of the table stream
  word_dump.py --complex DOCUMENT     sets fComplex in place
"""
import struct
import sys

import olefile

if sys.argv[1] in ('--encrypt', '--complex'):
    ole = olefile.OleFileIO(sys.argv[2], write_mode=True)
    word = bytearray(ole.openstream('WordDocument').read())
    flags, = struct.unpack_from('<H', word, 0x0A)
    if sys.argv[1] == '--encrypt':
        struct.pack_into('<H', word, 0x0A, flags | 0x0100)
        struct.pack_into('<I', word, 0x1A2, 0x7FFFFFF0)
    else:
        struct.pack_into('<H', word, 0x0A, flags | 0x0004)
    ole.write_stream('WordDocument', bytes(word))
    ole.close()
    sys.exit(0)

ole = olefile.OleFileIO(sys.argv[1])
word = ole.openstream('WordDocument').read()
nfib, = struct.unpack_from('<H', word, 0x02)
flags, = struct.unpack_from('<H', word, 0x0A)
ccp, = struct.unpack_from('<I', word, 0x4C)
fc_clx, lcb_clx = struct.unpack_from('<II', word, 0x1A2)
table = ole.openstream('1Table' if flags & 0x0200 else '0Table').read()
clx = table[fc_clx:fc_clx + lcb_clx]
at = 0
while clx[at] == 1:
    size, = struct.unpack_from('<H', clx, at + 1)
    at += 3 + size
assert clx[at] == 2
lcb, = struct.unpack_from('<I', clx, at + 1)
n = (lcb - 4) // 12
plc = clx[at + 5:]
cps = struct.unpack_from('<%dI' % (n + 1), plc, 0)
fcs = [struct.unpack_from('<I', plc, 4 * (n + 1) + 8 * i + 2)[0] for i in range(n)] + [0]
print(nfib, flags, ccp, n)
for cp, fc in zip(cps, fcs):
    print(cp, fc)
