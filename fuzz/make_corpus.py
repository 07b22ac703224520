#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into fuzz/corpus/NAME: a few of the placeholder pack's own
files, shrunk, and hand-made edge cases of each format. The corpora are committed; run this
again (after a release build, which writes the pack) only to change them.
Usage: fuzz/make_corpus.py [PACK_DIR]   (default build/release/bin/assets)"""
import base64, gzip, json, os, struct, sys, zlib

root = os.path.dirname(os.path.abspath(__file__))
pack = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, '..', 'build', 'release', 'bin', 'assets')


def put(harness, name, data):
    folder = os.path.join(root, 'corpus', harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data.encode() if isinstance(data, str) else data)


def pack_file(name):
    with open(os.path.join(pack, name), 'rb') as f:
        return f.read()


# ---- PNG: every colour type at every bit depth it allows, a palette with transparency,
# an interlaced picture, gamma and text chunks, and one picture of the pack.
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


def png(width, height, colour, depth, interlace=0, extra=b''):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    row_bits = width * channels * depth
    row_bytes = (row_bits + 7) // 8
    raw = b''
    for y in range(height):
        row = bytes(((x * 37 + y * 91) & 0xff) if colour != 3 else ((x + y) % (1 << depth)) << (8 - depth) if depth < 8 else (x + y) % 4
                    for x in range(row_bytes))
        raw += bytes([y % 5]) + row  # every filter type (an interlaced picture's passes differ: fine for a seed)
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, interlace)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + extra
    if colour == 3:
        out += chunk(b'PLTE', bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]))
        out += chunk(b'tRNS', bytes([0, 128, 255]))
    out += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    return out


for colour, depths in {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}.items():
    for depth in depths:
        put('fuzz_png', f'type{colour}-depth{depth}.png', png(3, 2, colour, depth))
put('fuzz_png', 'grey-trns-gamma-text.png',
    png(2, 2, 0, 8, extra=chunk(b'gAMA', struct.pack('>I', 45455)) + chunk(b'tRNS', b'\x00\x10') + chunk(b'tEXt', b'Title\x00seed')))
put('fuzz_png', 'rgb-trns-srgb.png', png(2, 2, 2, 8, extra=chunk(b'sRGB', b'\x00') + chunk(b'tRNS', b'\x00\x01\x00\x02\x00\x03')))
put('fuzz_png', 'interlaced-rgba.png', png(9, 9, 6, 8, interlace=1))
smallest = min((n for n in os.listdir(pack) if n.endswith('.png')), key=lambda n: os.path.getsize(os.path.join(pack, n)))
put('fuzz_png', 'pack-smallest.png', pack_file(smallest))

# Budgets: a header over the pixel budget (refused before any pixel is allocated), and one
# within it whose compressed pixels are far too few for the rows it promises.
put('fuzz_png', 'claims-8192x8192.png', b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 8192, 8192, 8, 6, 0, 0, 0))
    + chunk(b'IDAT', zlib.compress(b'\x00' * 64)) + chunk(b'IEND', b''))
put('fuzz_png', 'thin-idat-4096x4096.png', b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4096, 4096, 8, 6, 0, 0, 0))
    + chunk(b'IDAT', zlib.compress(b'\x00' * 5000)) + chunk(b'IEND', b''))

# ---- JPEG: made by libjpeg-turbo's cjpeg (Debian's libjpeg-turbo-progs) from a small picture:
# baseline, progressive, greyscale, full-resolution colour, restart markers after every block,
# a file cut short inside its pixels, and a header claiming more pixels than the budget.
import subprocess


def ppm(width, height):
    return b'P6 %d %d 255\n' % (width, height) + bytes(((x * 29 + y * 53 + c * 101) & 0xff)
                                                     for y in range(height) for x in range(width) for c in range(3))


def cjpeg(*options, width=24, height=16):
    return subprocess.run(['cjpeg', '-quality', '85', *options], input=ppm(width, height), stdout=subprocess.PIPE,
                          check=True).stdout


def claiming(jpeg, width, height):
    at = next(i for i in range(2, len(jpeg) - 9) if jpeg[i] == 0xFF and jpeg[i + 1] in (0xC0, 0xC2))
    return jpeg[:at + 5] + struct.pack('>HH', height, width) + jpeg[at + 9:]


baseline = cjpeg()
put('fuzz_jpeg', 'baseline-colour.jpg', baseline)
put('fuzz_jpeg', 'progressive-colour.jpg', cjpeg('-progressive'))
put('fuzz_jpeg', 'progressive-grey.jpg', cjpeg('-progressive', '-grayscale'))
put('fuzz_jpeg', 'greyscale.jpg', cjpeg('-grayscale'))
put('fuzz_jpeg', 'colour-444.jpg', cjpeg('-sample', '1x1'))
put('fuzz_jpeg', 'restart-markers.jpg', cjpeg('-restart', '1B'))
sos = baseline.index(b'\xff\xda')
put('fuzz_jpeg', 'cut-short.jpg', baseline[:sos + (len(baseline) - sos) // 2])  # cut inside the pixels
put('fuzz_jpeg', 'claims-8192x8192.jpg', claiming(baseline, 8192, 8192))

# ---- particle plists: the pack's own (with its embedded picture cut down), and every value kind
pl_head = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n<dict>\n')
tiny_png = png(1, 1, 6, 8)


def plist(entries):
    return pl_head + ''.join(f'\t<key>{k}</key>\n\t{v}\n' for k, v in entries) + '</dict>\n</plist>\n'


keys = ['angle', 'angleVariance', 'duration', 'emissionRate', 'emitterType', 'gravityx', 'gravityy', 'maxParticles',
        'maxRadius', 'maxRadiusVariance', 'minRadius', 'minRadiusVariance', 'particleLifespan', 'particleLifespanVariance',
        'radialAccelVariance', 'radialAcceleration', 'rotatePerSecond', 'rotatePerSecondVariance', 'rotationEnd',
        'rotationEndVariance', 'rotationStart', 'rotationStartVariance', 'sourcePositionVariancex',
        'sourcePositionVariancey', 'sourcePositionx', 'sourcePositiony', 'speed', 'speedVariance', 'startParticleSize',
        'startParticleSizeVariance', 'finishParticleSize', 'finishParticleSizeVariance', 'tangentialAccelVariance',
        'tangentialAcceleration']
colours = [f'{c}{p}' for c in ('startColor', 'startColorVariance', 'finishColor', 'finishColorVariance')
           for p in ('Red', 'Green', 'Blue', 'Alpha')]
gravity = [(k, f'<real>{i % 7 * 1.5}</real>') for i, k in enumerate(keys + colours)]
put('fuzz_plist', 'gravity-gzip.plist', plist(
    gravity + [('blendFuncSource', '<integer>770</integer>'), ('blendFuncDestination', '<integer>771</integer>'),
               ('textureFileName', '<string>dot.png</string>'),
               ('textureImageData', '<string>' + base64.b64encode(gzip.compress(tiny_png, mtime=0)).decode() + '</string>')]))
put('fuzz_plist', 'radial-zlib.plist', plist(
    [('emitterType', '<integer>1</integer>'), ('maxParticles', '<integer>5</integer>'), ('maxRadius', '<real>100</real>'),
     ('minRadius', '<real></real>'), ('rotatePerSecond', '<real>-90</real>'), ('duration', '<real>-1</real>'),
     ('blendFuncSource', '<integer>1</integer>'), ('blendFuncDestination', '<integer>1</integer>'),
     ('textureImageData', '<string>' + base64.b64encode(zlib.compress(tiny_png)).decode() + '\n</string>')]))
put('fuzz_plist', 'raw-png-and-other-kinds.plist', plist(
    [('emissionRate', '<integer>+3</integer>'), ('configName', '<string>other kinds</string>'),
     ('yCoordFlipped', '<true/>'), ('absolutePosition', '<false/>'), ('when', '<date>2020-01-01T00:00:00Z</date>'),
     ('blob', '<data>AAEC</data>'), ('list', '<array><integer>1</integer><real>2.5</real></array>'),
     ('inner', '<dict><key>a</key><string>b</string></dict>'),
     ('textureImageData', '<string>' + base64.b64encode(tiny_png).decode().rstrip('=') + '</string>')]))
put('fuzz_plist', 'wrong-kind.plist', plist([('speed', '<string>fast</string>'), ('textureFileName', '<real>1</real>')]))
text = pack_file('Leaf.plist').decode()
start = text.find('<key>textureImageData</key>')
if start >= 0:  # the pack's picture is replaced by the tiny one
    end = text.find('</string>', start)
    text = (text[:start] + '<key>textureImageData</key>\n\t<string>' +
            base64.b64encode(gzip.compress(tiny_png, mtime=0)).decode() + text[end:])
put('fuzz_plist', 'pack-Leaf.plist', text)

# ---- atlases: the pack's smallest, and one with rotation, padding, offsets, several pages
atlases = sorted((n for n in os.listdir(pack) if n.endswith('.atlas')), key=lambda n: os.path.getsize(os.path.join(pack, n)))
put('fuzz_atlas', 'pack-' + atlases[0], pack_file(atlases[0]))
put('fuzz_atlas', 'rotate-pad-pages.atlas', '''
one.png
size: 128, 64
format: RGBA8888
filter: Linear,Linear
repeat: none
pma: true
a
  rotate: true
  xy: 2, 2
  size: 30, 20
  orig: 40, 30
  offset: 5, 5
  index: -1
b
  rotate: 90
  bounds: 40, 2, 10, 12
  offsets: 1, 2, 14, 16
  index: 3
c
  rotate: false
  xy: 60, 2
  size: 8, 8
  split: 1, 1, 1, 1
  pad: 0, 0, 0, 0
two.png
size: 32,32
filter: Nearest,Nearest
repeat: xy
d
  rotate: 270
  bounds: 0, 0, 16, 16
  index: 0
''')
put('fuzz_atlas', 'new-format.atlas', 'page.png\n\tsize:64,64\n\tpma:false\nr\n\tbounds:1,1,8,8\n\toffsets:0,0,10,10\n\trotate:180\n')

# ---- skeleton JSON: first byte odd gives the harness a small atlas with regions "a" and "b".
curve_bezier = [0.25, 0, 0.75, 1]
skeleton = {
    'skeleton': {'spine': '3.8.99', 'x': -10, 'y': -10, 'width': 20, 'height': 20},
    'bones': [{'name': 'root'}, {'name': 'arm', 'parent': 'root', 'length': 10, 'rotation': 30, 'x': 1, 'y': 2,
                                  'scaleX': 1.5, 'scaleY': 0.5, 'shearX': 3, 'shearY': -3, 'transform': 'noScale'},
              {'name': 'hand', 'parent': 'arm', 'length': 5, 'inheritRotation': False, 'inheritScale': False},
              {'name': 'target', 'parent': 'root', 'x': 20, 'transform': 'onlyTranslation'}],
    'slots': [{'name': 's1', 'bone': 'arm', 'attachment': 'a', 'color': 'ff8000cc', 'blend': 'additive'},
              {'name': 's2', 'bone': 'hand', 'attachment': 'mesh', 'dark': '102030', 'blend': 'multiply'},
              {'name': 's3', 'bone': 'root', 'attachment': 'weighted', 'blend': 'screen'},
              {'name': 's4', 'bone': 'root', 'attachment': 'box'}],
    'ik': [{'name': 'reach', 'order': 0, 'bones': ['arm', 'hand'], 'target': 'target', 'mix': 0.5, 'bendPositive': False,
            'softness': 2}],
    'skins': {'default': {
        's1': {'a': {'x': 1, 'y': 2, 'rotation': 10, 'width': 16, 'height': 16, 'scaleX': 2, 'color': 'ffffff80'},
               'b': {'type': 'region', 'width': 8, 'height': 32}},
        's2': {'mesh': {'type': 'mesh', 'path': 'a', 'uvs': [0, 0, 1, 0, 1, 1, 0, 1], 'triangles': [0, 1, 2, 2, 3, 0],
                        'vertices': [0, 0, 10, 0, 10, 10, 0, 10], 'hull': 4, 'width': 10, 'height': 10},
               'linked': {'type': 'linkedmesh', 'parent': 'mesh', 'skin': 'default', 'path': 'b'}},
        's3': {'weighted': {'type': 'mesh', 'path': 'b', 'uvs': [0, 0, 1, 0, 0, 1], 'triangles': [0, 1, 2],
                            'vertices': [1, 1, 0, 0, 1, 2, 1, 5, 0, 0.5, 2, 0, 2, 3, 0.5, 1, 2, 1, 0, 1],
                            'hull': 3}},
        's4': {'box': {'type': 'boundingbox', 'vertexCount': 3, 'vertices': [0, 0, 5, 0, 0, 5]},
               'clip': {'type': 'clipping', 'end': 's3', 'vertexCount': 3, 'vertices': [0, 0, 9, 0, 0, 9]},
               'pt': {'type': 'point', 'x': 1, 'y': 1, 'rotation': 45},
               'path': {'type': 'path', 'closed': True, 'vertexCount': 3, 'vertices': [0, 0, 1, 1, 2, 2]}}}},
    'events': {'step': {'int': 1, 'float': 0.5, 'string': 'hi', 'audio': 'step.mp3', 'volume': 0.8, 'balance': -1}},
    'animations': {
        'all': {
            'bones': {'arm': {'rotate': [{'time': 0, 'angle': 0, 'curve': 'stepped'}, {'time': 0.5, 'angle': 90, 'curve': curve_bezier},
                                         {'time': 1, 'value': -90}],
                              'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': 1, 'x': 5, 'y': -5, 'curve': 0.3, 'c2': 0, 'c3': 0.7, 'c4': 1}],
                              'scale': [{'time': 0}, {'time': 1, 'x': 2, 'y': 0.5}],
                              'shear': [{'time': 0.2, 'x': 10}]}},
            'slots': {'s1': {'color': [{'time': 0, 'color': 'ffffffff'}, {'time': 1, 'color': '00000000', 'curve': 'stepped'}],
                             'attachment': [{'time': 0, 'name': 'b'}, {'time': 0.5, 'name': None}, {'time': 0.9, 'name': 'a'}]},
                      's2': {'twoColor': [{'time': 0, 'light': 'ff0000ff', 'dark': '00ff00'}, {'time': 1, 'light': 'ffffffff', 'dark': '000000'}],
                             'rgba': [{'time': 0, 'color': 'ffffffff'}], 'rgb': [{'time': 0, 'color': 'ffffff'}],
                             'alpha': [{'time': 0, 'value': 1}]}},
            'ik': {'reach': [{'time': 0, 'mix': 1, 'bendPositive': True}, {'time': 1, 'mix': 0, 'softness': 1}]},
            'deform': {'default': {'s2': {'mesh': [{'time': 0}, {'time': 1, 'offset': 2, 'vertices': [1, 1, 2, 2]}]}}},
            'drawOrder': [{'time': 0.5, 'offsets': [{'slot': 's1', 'offset': 2}]}, {'time': 1}],
            'events': [{'time': 0.25, 'name': 'step'}, {'time': 0.75, 'name': 'step', 'int': 2, 'float': 1, 'string': 'x'}]},
        'idle': {'bones': {'hand': {'rotate': [{'time': 0, 'angle': 5}, {'time': 2, 'angle': -5}]}}}}}
put('fuzz_skeleton_json', 'every-kind-with-atlas.json', b'\x01' + json.dumps(skeleton, separators=(',', ':')).encode())
put('fuzz_skeleton_json', 'every-kind-no-atlas.json', b'\x00' + json.dumps(skeleton, separators=(',', ':')).encode())
legacy = json.loads(json.dumps(skeleton))
legacy['skeleton']['spine'] = '3.4.02'
legacy['skins'] = [{'name': 'default', 'attachments': legacy['skins']['default']}, {'name': 'other', 'attachments': {}}]
legacy['skins'][0]['attachments']['s3'] = {'weighted': {'type': 'skinnedmesh', 'uvs': [0, 0, 1, 0, 0, 1], 'triangles': [0, 1, 2],
                                                         'vertices': [1, 1, 0, 0, 1, 1, 5, 0, 1, 1, 0, 5, 1]}}
legacy['animations']['all']['ffd'] = legacy['animations']['all'].pop('deform')
legacy['animations']['all']['draworder'] = legacy['animations']['all'].pop('drawOrder')
put('fuzz_skeleton_json', 'legacy-keys.json', b'\x01' + json.dumps(legacy, separators=(',', ':')).encode())
smallest_json = min((n for n in os.listdir(pack) if n.endswith('.json')), key=lambda n: os.path.getsize(os.path.join(pack, n)))
put('fuzz_skeleton_json', 'pack-' + smallest_json, b'\x00' + pack_file(smallest_json))
# Constraints of every kind, a clip, a path, a sequence and skin-required parts, in 4.x keys.
constrained = {
    'skeleton': {'spine': '4.2.11'},
    'bones': [{'name': 'root'}, {'name': 'a', 'parent': 'root', 'length': 20, 'skin': True},
              {'name': 'b', 'parent': 'a', 'x': 20, 'length': 20}, {'name': 't', 'parent': 'root', 'x': 50}],
    'slots': [{'name': 'clip', 'bone': 'root', 'attachment': 'clip'}, {'name': 'rail', 'bone': 'root', 'attachment': 'rail'},
              {'name': 'img', 'bone': 'b', 'attachment': 'a'}],
    'transform': [{'name': 'tc', 'order': 1, 'bones': ['t'], 'target': 'root', 'mixRotate': 0.5, 'local': True, 'relative': True}],
    'path': [{'name': 'pc', 'order': 2, 'skin': True, 'bones': ['a', 'b'], 'target': 'rail', 'rotateMode': 'chainScale',
              'spacingMode': 'proportional', 'spacing': 0.5}],
    'skins': [{'name': 'default', 'attachments': {
        'clip': {'clip': {'type': 'clipping', 'end': 'img', 'vertexCount': 4, 'vertices': [0, 0, 30, 0, 30, 30, 0, 30]}},
        'rail': {'rail': {'type': 'path', 'closed': True, 'vertexCount': 6, 'lengths': [10, 20],
                          'vertices': [0, 0, 0, 0, 5, 0, 10, 0, 10, 0, 10, 5]}},
        'img': {'a': {'width': 8, 'height': 8, 'sequence': {'count': 1, 'start': 0}},
                'p': {'type': 'point', 'x': 1, 'rotation': 30}}}},
        {'name': 'extra', 'bones': ['a'], 'path': ['pc']}],
    'animations': {'go': {
        'transform': {'tc': [{'mixRotate': 0}, {'time': 1, 'mixRotate': 1, 'curve': [0.3, 0, 0.6, 1, 0.3, 0, 0.6, 1, 0.3, 0, 0.6, 1, 0.3, 0, 0.6, 1, 0.3, 0, 0.6, 1, 0.3, 0, 0.6, 1]}]},
        'path': {'pc': {'position': [{'value': 0}, {'time': 1, 'value': 1}], 'mix': [{'mixRotate': 0.5}]}},
        'attachments': {'default': {'img': {'a': {'sequence': [{'mode': 'pingpong', 'delay': 0.1}]}},
                                    'clip': {'clip': {'deform': [{'vertices': [1, 1]}]}}}}}},
}
put('fuzz_skeleton_json', 'constraints-and-clips.json', b'\x00' + json.dumps(constrained, separators=(',', ':')).encode())

# ---- font: four bytes of style and box, then the text
for name, style, text in [('plain', b'\x00\x10\x00\x00', 'Hello'.encode()),
                          ('wrapped-bold', b'\x14\x08\x41\x3d', 'a long line that wraps\nand a second'.encode()),
                          ('outline-centre', b'\xe4\x20\x00\x80', 'Ünïcødé ✓ 中文'.encode()),
                          ('emoji-and-bad-utf8', b'\x08\x30\x81\x00', '😀 '.encode() + b'\xff\xfe\xc3 x'),
                          ('empty-box-text', b'\x00\x01\x04\x04', b''),
                          ('spaces-tabs', b'\x02\x0c\x10\x00', b' \t  \n\n ')]:
    put('fuzz_font', name, style + text)

# ---- the store's file
put('fuzz_store', 'every-type', 'nursery-store 1\nbool\tIsDraw\ttrue\ndouble\td\t-0.1\nfloat\tAdScaleRatio\t0.9\n'
    'int\tn\t-2147483648\nstring\ts\ta\\tb\\nc\\\\d\n')
put('fuzz_store', 'extremes', 'nursery-store 1\nfloat\tbig\t3.4028235e+38\ndouble\ttiny\t5e-324\ndouble\thuge\t1.7976931348623157e+308\n'
    'float\tnan\tnan\ndouble\tinf\t-inf\nint\tmax\t2147483647\nbool\tb\tfalse\nstring\t\t\n')
put('fuzz_store', 'empty-store', 'nursery-store 1\n')
put('fuzz_store', 'cut-short', 'nursery-store 1\nint\tk\t12')
put('fuzz_store', 'bad-escape', 'nursery-store 1\nstring\tk\\x\tv\n')

# ---- the driver's script
with open(os.path.join(root, '..', 'scripts', 'demo.script'), 'rb') as f:
    put('fuzz_script', 'demo.script', f.read())
put('fuzz_script', 'every-command.script', '''# every command once
wait 0.5
frames 3
tap 512 384
down 1 2
move 3.5 -4e2
up 1e3 0
drag 0 0 1024 768 0.25
tapnode Play.png
downnode up_w .png 2
upnode "Ballon 2" 3
key back
key 66
background
foreground
dump -
screenshot shot.png
banner 0.1
quit
''')
put('fuzz_script', 'bad-lines.script', 'tap 1\nwait -1\nfly 3\ntapnode "open\nkey 1000000\ndrag 1 2 3 4 -1\nframes +5\n')
