#!/usr/bin/python3
"""Writes small Word binary documents (class 2: Word 97-2003, class 1: Word 6/95) on the
compound-file writer, for what LibreOffice cannot produce: chosen pieces, prms, Prc
grpprls, sprms, styles and fonts.

  word_writer.py CASE OUTPUT     writes the test document CASE (see CASES) to OUTPUT
  word_writer.py text OUTPUT TEXT [CLASS [CHS]]
                                 one 8-bit piece of TEXT (Python escapes), class 2 or 1
  word_writer.py sym OUTPUT FONT CHAR
                                 "a(b\r" whose "(" is the symbol CHAR (hex) of font FONT
  word_writer.py fontrun OUTPUT FONT TEXT
                                 one UTF-16 piece of TEXT in font FONT (other-text font)

Layout of the WordDocument stream: the FIB in the first 0x400 bytes, each piece's text at
the next 0x400-aligned offset from 0x400, then one CHPX and one PAPX page. The style
sheet, bin tables, font table and CLX go to "1Table"/"0Table" (class 2) or after the pages
(class 1).
"""
import struct
import sys
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cfb_writer  # noqa: E402

# FIB offsets of the table locations per class: (fc, lcb) pairs and the cpnBte fields.
FIB = {
    2: {'ccp': 0x4C, 'stsh': 0xA2, 'chpx': 0xFA, 'papx': 0x102, 'ffn': 0x112, 'clx': 0x1A2,
        'cpn_chp': (0x74, '<I'), 'cpn_pap': (0x80, '<I'), 'ident': 0xA5EC},
    1: {'ccp': 0x34, 'stsh': 0x60, 'chpx': 0xB8, 'papx': 0xC0, 'ffn': 0xD0, 'clx': 0x160,
        'cpn_chp': (0x18E, '<H'), 'cpn_pap': (0x190, '<H'), 'ident': 0xA5DC},
}


def style_sheet(cls, styles, fonts_std=(0, 0, 0)):
    """STSHI then STDs. styles: list of None (empty) or dicts stk, base, name, upx."""
    cb_base = 10 if cls == 2 else 8
    stshi = struct.pack('<HHHHHH3HHH', len(styles), cb_base, 1, 0, 0, 0, *fonts_std, 0, 0)
    out = struct.pack('<H', len(stshi)) + stshi
    for style in styles:
        if style is None:
            out += struct.pack('<H', 0)
            continue
        base = struct.pack('<HHHH', 0, style['stk'] | style['base'] << 4,
                           len(style['upx']), 0) + b'\0' * (cb_base - 8)
        if cls == 2:
            name = struct.pack('<H', len(style['name'])) + style['name'].encode('utf-16-le') + b'\0\0'
        else:
            name = bytes([len(style['name'])]) + style['name'].encode('cp1252') + b'\0'
        body = base + name
        if (2 + len(body)) % 2:
            body += b'\0'
        for upx in style['upx']:
            body += struct.pack('<H', len(upx)) + upx
            if (2 + len(body)) % 2:
                body += b'\0'
        out += struct.pack('<H', len(body)) + body
    return out


def font_table(cls, names, extended=False):
    if cls == 2:
        entries = b''
        for name in names:
            body = b'\x16\x90\x01\x00\x00' + b'\0' * 34 + name.encode('utf-16-le') + b'\0\0'
            entries += (struct.pack('<H', len(body)) if extended else bytes([len(body)])) + body
        head = struct.pack('<HHH', 0xFFFF, len(names), 0) if extended else struct.pack('<HH', len(names), 0)
        return head + entries
    entries = b''
    for name in names:
        body = b'\x16\x90\x01\x00\x00' + name.encode('cp1252') + b'\0'
        entries += bytes([len(body)]) + body
    return struct.pack('<H', 2 + len(entries)) + entries


def fkp(runs, paragraphs, cls):
    """One FKP page. runs: list of (fc_first, fc_end, exception bytes or None)."""
    page = bytearray(512)
    crun = len(runs)
    fcs = [r[0] for r in runs] + [runs[-1][1]]
    page[0:4 * (crun + 1)] = b''.join(struct.pack('<I', fc) for fc in fcs)
    entry = (13 if cls == 2 else 7) if paragraphs else 1
    at = 4 * (crun + 1)
    free = 511
    for i, run in enumerate(runs):
        data = run[2]
        offset = 0
        if data is not None:
            free -= len(data)
            free -= free % 2
            page[free:free + len(data)] = data
            offset = free // 2
        page[at + i * entry] = offset
    page[511] = crun
    return bytes(page)


def chpx(grpprl):
    return bytes([len(grpprl)]) + grpprl


def papx(cls, istd, grpprl=b''):
    body = struct.pack('<H', istd) + grpprl
    if cls == 2:
        if len(body) % 2 == 0:
            return b'\0' + bytes([len(body) // 2]) + body
        return bytes([(len(body) + 1) // 2]) + body
    body += b'\0' * (len(body) % 2)
    return bytes([len(body) // 2]) + body


def document(cls=2, pieces=(('Hello world\r', False),), nfib=None, flags=0, chs=0,
             chs_tables=0, prms=None, prcs=(), chp_runs=None, pap_runs=None, styles=None,
             fonts=('Times New Roman', 'Symbol', 'Wingdings'), fonts_extended=False,
             table_name=None, ccp=None, extra_streams=None, clx_override=None,
             stsh_override=None, fib_patch=(), damage=None):
    """The file's bytes. pieces: (text, unicode); chp_runs/pap_runs: lists of (first CP, end
    CP, bytes of CHPX grpprl / (istd, PAPX grpprl)) in CP terms of a one-piece text."""
    nfib = nfib or (257 if cls == 2 else 104)
    f = FIB[cls]
    word = bytearray(0x400)
    placed = []  # (cp, fc as stored, text start, unit)
    cp = 0
    for text, unicode in pieces:
        start = len(word)
        data = text.encode('utf-16-le') if unicode else text.encode('cp1252' if chs == 0 else 'mac_roman' if chs == 256 else 'cp%d' % chs)
        word += data
        word += b'\0' * (-len(word) % 0x400)
        if cls == 2:
            fc = start if unicode else (start * 2) | 0x40000000
        else:
            fc = start
        placed.append((cp, fc, start, 2 if unicode else 1))
        cp += len(text)
    total_cp = cp

    def fc_of(c):
        for i, (pcp, _fc, start, unit) in enumerate(placed):
            end = placed[i + 1][0] if i + 1 < len(placed) else total_cp
            if pcp <= c < end or (c == end and i == len(placed) - 1):
                return start + (c - pcp) * unit
        raise ValueError(c)

    # One run per piece unless chosen.
    if chp_runs is None:
        chp_runs = [(p[0], placed[i + 1][0] if i + 1 < len(placed) else total_cp, None)
                    for i, p in enumerate(placed)]
    if pap_runs is None:
        pap_runs = [(0, total_cp, (0, b''))]
    # Run ends within a piece: the fc just after the run's last character.
    chp_fc = [(fc_of(a), fc_of(b - 1) + (placed[[i for i, p in enumerate(placed) if p[0] <= b - 1][-1]][3]), None if g is None else chpx(g))
              for a, b, g in chp_runs]
    chp_fc.sort()
    pap_fc = [(fc_of(a), fc_of(b - 1) + placed[[i for i, p in enumerate(placed) if p[0] <= b - 1][-1]][3],
               papx(cls, d[0], d[1])) for a, b, d in pap_runs]
    pap_fc.sort()
    # Pages are contiguous in fc order: close the gaps between pieces.
    for runs in (chp_fc, pap_fc):
        for i in range(len(runs) - 1):
            if runs[i][1] != runs[i + 1][0]:
                runs[i] = (runs[i][0], runs[i + 1][0], runs[i][2])
    word += b'\0' * (-len(word) % 512)
    pn_chp = len(word) // 512
    word += fkp(chp_fc, False, cls)
    pn_pap = len(word) // 512
    word += fkp(pap_fc, True, cls)

    if styles is None:
        styles = [{'stk': 1, 'base': 0xFFF, 'name': 'Normal', 'upx': [struct.pack('<H', 0), b'']}]
    table = bytearray(b'\0' * 8) if cls == 2 else word
    locations = {}

    def put(key, data):
        locations[key] = (len(table), len(data))
        table.extend(data)
    put('stsh', style_sheet(cls, styles) if stsh_override is None else stsh_override)
    pn = '<I' if cls == 2 else '<H'
    put('chpx', struct.pack('<II', chp_fc[0][0], chp_fc[-1][1]) + struct.pack(pn, pn_chp))
    put('papx', struct.pack('<II', pap_fc[0][0], pap_fc[-1][1]) + struct.pack(pn, pn_pap))
    put('ffn', font_table(cls, fonts, fonts_extended))
    if cls == 2 or flags & 4:
        clx = b''
        for grpprl in prcs:
            clx += b'\x01' + struct.pack('<H', len(grpprl)) + grpprl
        prms = prms or [0] * len(placed)
        plc = b''.join(struct.pack('<I', p[0]) for p in placed) + struct.pack('<I', total_cp)
        plc += b''.join(struct.pack('<HIH', 0, p[1], prm) for p, prm in zip(placed, prms))
        clx += b'\x02' + struct.pack('<I', len(plc)) + plc
        put('clx', clx if clx_override is None else clx_override)
    else:
        locations['clx'] = (0, 0)

    fib = bytearray(0x400)
    struct.pack_into('<HH', fib, 0, f['ident'], nfib)
    struct.pack_into('<H', fib, 0x0A, flags | (0x0200 if cls == 2 and table_name != '0Table' else 0))
    struct.pack_into('<HH', fib, 0x14, chs, chs_tables)
    if cls == 2:
        struct.pack_into('<II', fib, 0x18, 0x400, 0x400 + total_cp)
    else:
        struct.pack_into('<II', fib, 0x18, placed[0][2], placed[0][2] + total_cp)
    struct.pack_into('<I', fib, f['ccp'], total_cp if ccp is None else ccp)
    for key in ('stsh', 'chpx', 'papx', 'ffn', 'clx'):
        struct.pack_into('<II', fib, f[key], *locations[key])
    struct.pack_into(f['cpn_chp'][1], fib, f['cpn_chp'][0], 1)
    struct.pack_into(f['cpn_pap'][1], fib, f['cpn_pap'][0], 1)
    if cls == 2:
        # csw, the FibRgW97, cslw and the FibRgLw97 as Word writes them.
        struct.pack_into('<H', fib, 0x20, 14)
        struct.pack_into('<H', fib, 0x3E, 22)
        struct.pack_into('<I', fib, 0x40, 0x400 + len(word))
        struct.pack_into('<H', fib, 0x98, 0x5D)
    for offset, fmt, value in fib_patch:
        struct.pack_into(fmt, fib, offset, value)
    word[0:0x400] = fib
    if damage is not None:
        damage(word, pn_chp, pn_pap)
    # Word keeps WordDocument out of the mini stream (antiword reads it only there).
    word += b'\0' * max(0, 4608 - len(word))
    tree = {'WordDocument': bytes(word)}
    if cls == 2:
        tree[table_name or '1Table'] = bytes(table)
    tree.update(extra_streams or {})
    return cfb_writer.write(tree)[0]


S = struct.pack

def set_bytes(offset_of, data, page_offset=None, page_data=b''):
    """A damage: `data` at offset_of(pn_chp, pn_pap), `page_data` at page_offset of the
    CHPX page."""
    def damage(word, pn_chp, pn_pap):
        at = offset_of(pn_chp, pn_pap)
        word[at:at + len(data)] = data
        if page_offset is not None:
            word[pn_chp * 512 + page_offset:pn_chp * 512 + page_offset + len(page_data)] = page_data
    return damage


def pcdt(cps, fcs):
    plc = b''.join(S('<I', cp) for cp in cps) + b''.join(S('<HIH', 0, fc, 0) for fc in fcs)
    return b'\x02' + S('<I', len(plc)) + plc


GRPPRLS = [
    S('<HH', 0xD608, 300) + bytes(299) + S('<HB', 0x0855, 1),
    S('<HBB', 0xC615, 255, 2) + bytes(16) + bytes([1]) + bytes(5) + S('<HB', 0x0855, 1),
    S('<HB', 0xC601, 5) + bytes(5),
    S('<Hb', 0x2602, -1),
    S('<HHH', 0x6A09, 3, 0xF061),
    S('<HI', 0x6645, 0),
    S('<HBBBHH', 0xC601, 10, 0, 0, 1, 3) + S('<HH', 7, 8),
]
GRPPRLS1 = [bytes([0x4A, 0, 3, 0, 0x61]), bytes([0x75, 1]) + bytes([0x49, 1]) + S('<H', 1251)]

CASES = {
    'grpprls': lambda: document(prcs=GRPPRLS),
    'grpprls1': lambda: document(cls=1, flags=4, prcs=GRPPRLS1, pieces=(('Word six\r', False),)),
    'style-font': lambda: document(styles=[{'stk': 1, 'base': 0xFFF, 'name': 'Normal',
                                            'upx': [S('<H', 0), S('<HH', 0x4A4F, 2)]}]),
    'short-fib': lambda: cfb_writer.write({'WordDocument': b'\xec\xa5' + bytes(29)})[0],
    'damaged-pcdt-lcb': lambda: document(clx_override=b'\x02' + S('<I', 0xFFFFFFF0) + bytes(16)),
    'damaged-bin-cpn': lambda: document(fib_patch=[(0x74, '<I', 0x7FFFFFFF)]),
    'damaged-latent': lambda: document(stsh_override=S('<H', 22) + S('<HHHHHH3HHH', 1, 10, 1, 0xFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF) + bytes(16)),
    'damaged-crun': lambda: document(damage=set_bytes(lambda c, p: c * 512 + 511, b'\xff')),
    'damaged-chpx-offset': lambda: document(chp_runs=[(0, 12, S('<HB', 0x0855, 1))],
                                            damage=set_bytes(lambda c, p: c * 512 + 8, b'\xff', 510, b'\x05')),
    'damaged-cps-backwards': lambda: document(pieces=(('abcdef', False), ('ghijk\r', False)),
                                              clx_override=pcdt([0, 10, 5], [0x40000800, 0x40001000])),
    'damaged-clx-no-pcdt': lambda: document(clx_override=b'\x01\x02\x00ab\x03'),
    'class2': lambda: document(),
    'class1': lambda: document(cls=1, pieces=(('Word six text\r', False),)),
    'class1-e9': lambda: document(cls=1, pieces=(('caf\u00e9\r', False),)),
    'class1-mac': lambda: document(cls=1, pieces=(('caf\u00e9\r', False),), chs=256),
    'class1-fonts': lambda: document(cls=1, pieces=(('x\r', False),)),
    'pieces': lambda: document(pieces=(('Eight bit ', False), ('sixteen \u03b1\u03b2\r', True))),
    'extended-fonts': lambda: document(fonts_extended=True),
    'only-0table': lambda: document(table_name='0Table'),
    'no-table': lambda: document(table_name='Other'),
    'encrypted-past': lambda: document(flags=0x0100, clx_override=b''),
    'prm-special': lambda: document(pieces=(('ab', False), ('cd\r', False)), prms=[0, (1 << 8) | (0x75 << 1)]),
    'prm-prc': lambda: document(pieces=(('ab', False), ('cd\r', False)),
                                prcs=[b'\x55\x08\x00', b'\x55\x08\x00', b'\x55\x08\x00', S('<HHH', 0x6A09, 3, 0xF061)],
                                prms=[0, (3 << 1) | 1]),
    'symbol': lambda: document(pieces=(('a(b\r', False),), chp_runs=[(0, 1, None), (1, 2, S('<HHH', 0x6A09, 1, 0xF061)), (2, 4, None)]),
    'grpprl-overrun': lambda: document(chp_runs=[(0, 12, S('<HH', 0x4A30, 5) + S('<HB', 0x4A4F, 1))]),
    'two-byte-grpprl': lambda: document(chp_runs=[(0, 12, S('<H', 0x4A4F))]),
    'footnote': lambda: document(pieces=(('Main text\rFootnote text\r', False),), ccp=10),
    'papx-6645': lambda: document(pap_runs=[(0, 12, (0, S('<HI', 0x6645, 0)))]),
    'permutation-short': lambda: document(chp_runs=[(0, 12, S('<H', 0xCA31) + bytes([5]) + b'\0' * 5)]),
    'style-loop': lambda: document(styles=[{'stk': 1, 'base': 0, 'name': 'Normal', 'upx': [S('<H', 0), b'']}]),
    'style-base-range': lambda: document(styles=[{'stk': 1, 'base': 7, 'name': 'Normal', 'upx': [S('<H', 0), b'']}]),
    'papx-no-style': lambda: document(pap_runs=[(0, 12, (5, b''))]),
    'ccp-beyond': lambda: document(ccp=100),
}


def from_command_line(args):
    kind = args[0]
    if kind == 'text':
        text = args[2].encode('latin-1').decode('unicode_escape')
        cls = int(args[3]) if len(args) > 3 else 2
        chs = int(args[4]) if len(args) > 4 else 0
        return document(cls=cls, chs=chs, pieces=((text, False),))
    if kind == 'sym':
        font, char = int(args[2]), int(args[3], 16)
        return document(pieces=(('a(b\r', False),),
                        chp_runs=[(0, 1, None), (1, 2, S('<HHH', 0x6A09, font, char)), (2, 4, None)])
    if kind == 'fontrun':
        text = args[3].encode('latin-1').decode('unicode_escape')
        return document(pieces=((text, True),), chp_runs=[(0, len(text), S('<HH', 0x4A51, int(args[2])))])
    return CASES[kind]()


if __name__ == '__main__':
    data = from_command_line(sys.argv[1:])
    with open(sys.argv[2], 'wb') as out:
        out.write(data)
