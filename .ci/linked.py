"""What a program of a Ninja build links, for the checks that read the program
rather than how its sources spell it (check-message-boxes, check-tooltips).

A program's units are the objects on its link line, the members of every static
archive on it (in the build folder or not) and every shared library it loads
(ldd), the toolkit's own but for those the caller leaves out. An object of the
build folder knows the sources it compiles (a unity batch's includes); an archive
member or a shared library from elsewhere knows none.
"""
import json, os, re, shlex, shutil, struct, subprocess, tempfile


class Unit:
    def __init__(self, path, label, sources, files, shared=False):
        self.path = path          # what nm reads: an object, 'archive.a:member.o', a shared library
        self.label = label        # what a refusal names
        self.sources = sources    # the sources it compiles, relative to the source folder
        self.files = files        # the files those sources are read from
        self.shared = shared


def ninja_inputs(build, target):
    out = subprocess.run(['ninja', '-C', build, '-t', 'query', target], capture_output=True,
                         text=True, check=True).stdout
    explicit, implicit = [], []
    for line in out.splitlines():
        if line.startswith('    | '):
            implicit.append(line[6:])
        elif line.startswith('    ') and not line.startswith('    ||'):
            explicit.append(line[4:])
    return explicit, implicit


def loads(path):
    """Every shared library path loads (ldd)."""
    out = subprocess.run(['ldd', path], capture_output=True, text=True, check=True).stdout
    return re.findall(r'=> (/\S+)', out)


class Build:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.home = re.search(r'^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$',
                              open(os.path.join(folder, 'CMakeCache.txt')).read(), re.M).group(1)
        self.commands = {}   # object (relative to the build folder) -> compile_commands entry
        for entry in json.load(open(os.path.join(folder, 'compile_commands.json'))):
            words = shlex.split(entry['command'])
            output = words[words.index('-o') + 1]
            self.commands[os.path.relpath(os.path.join(entry['directory'], output), self.folder)
                          if os.path.isabs(output) else output] = entry
        self.by_source = {}
        for entry in self.commands.values():
            for s in self.sources_of(entry):
                self.by_source.setdefault(s, entry)

    def sources_of(self, entry):
        """The sources an object compiles: a unity batch's includes, or its one source."""
        path = entry['file']
        if re.search(r'/Unity/unity_\w+\.cxx$', path):
            found = re.findall(r'^#include "([^"]+)"', open(path).read(), re.M)
        else:
            found = [path]
        return [os.path.relpath(p, self.home) for p in found]

    def link(self, target):
        """(words, output) of the command linking target, run in the build folder."""
        output = ninja_inputs(self.folder, target)[0][0]
        out = subprocess.run(['ninja', '-C', self.folder, '-t', 'commands', output], capture_output=True,
                             text=True, check=True).stdout.splitlines()[-1]
        for part in out.split('&&'):
            words = shlex.split(part)
            if '-o' in words and words[words.index('-o') + 1] == output:
                return words, output
        raise SystemExit('%s: no link command for %s' % (self.folder, target))

    def object_unit(self, obj):
        path = os.path.join(self.folder, obj)
        if not os.path.exists(path):
            raise SystemExit('%s: %s not built: cmake --build %s --target tarvine' % (self.folder, obj, self.folder))
        entry = self.commands.get(os.path.relpath(path, self.folder))
        sources = self.sources_of(entry) if entry else []
        return Unit(path, os.path.relpath(path), sources, [os.path.join(self.home, s) for s in sources])

    def units(self, words, output, toolkit):
        """The units of a link: toolkit(path) tells the toolkit's own shared libraries,
        which define what the checks look for and are not read."""
        units = []
        for w in words[1:]:
            if w.endswith('.o'):
                units.append(self.object_unit(w))
            elif w.endswith('.a'):
                path = os.path.normpath(os.path.join(self.folder, w))
                if path.startswith(self.folder + os.sep):   # built here: its objects
                    explicit = ninja_inputs(self.folder, os.path.relpath(path, self.folder))[0]
                    units += [self.object_unit(o) for o in explicit if o.endswith('.o')]
                else:
                    members = subprocess.run(['ar', 't', path], capture_output=True, text=True,
                                             check=True).stdout.split()
                    units += [Unit('%s:%s' % (path, m), '%s(%s)' % (path, m), [], []) for m in members]
        # The toolkit's libraries and what they load are the toolkit's.
        loaded = loads(os.path.join(self.folder, output))
        toolkits = {os.path.realpath(p) for p in loaded if toolkit(p)}
        for t in list(toolkits):
            toolkits |= {os.path.realpath(p) for p in loads(t)}
        for path in loaded:
            if os.path.realpath(path) not in toolkits:
                units.append(Unit(os.path.realpath(path), path, [], [], shared=True))
        return units

    def compile_copy(self, source, text, copy):
        """Compiles text as if it were source (its flags, its folder's includes) to copy.o."""
        entry = self.by_source[source]
        with open(copy, 'w') as out:
            out.write(text)
        words, command, skip = shlex.split(entry['command']), [], 0
        for w in words:
            if skip:
                skip -= 1
            elif w in ('-MT', '-MF', '-o'):
                skip = 1
            elif w == '-MD':
                pass
            elif w == entry['file'] or os.path.abspath(os.path.join(entry['directory'], w)) == entry['file']:
                command.append(copy)
            else:
                command.append(w)
        obj = copy + '.o'
        command += ['-iquote', os.path.join(self.home, os.path.dirname(source)), '-o', obj]
        done = subprocess.run(command, cwd=entry['directory'], capture_output=True, text=True)
        if done.returncode:
            raise SystemExit('self-test: the planted copy did not compile: %s\n%s' % (copy, done.stderr[-3000:]))
        return obj

    def relink(self, words, output, extra):
        """Links a copy of the program with the extra words (libraries) after its own
        to output; returns the copy's (words, output)."""
        words = list(words)
        words[words.index('-o') + 1] = output
        words += extra
        done = subprocess.run(words, cwd=self.folder, capture_output=True, text=True)
        if done.returncode:
            raise SystemExit('self-test: the copy of the program did not link:\n%s' % done.stderr[-3000:])
        return words, output


def symbols(units):
    """unit path -> {symbol: defined}; a shared library's dynamic symbols."""
    table = {u.path: {} for u in units}
    def read(command, paths):
        if not paths:
            return
        out = subprocess.run(command + sorted({p.split(':')[0] for p in paths}), capture_output=True,
                             text=True, check=True).stdout
        for line in out.splitlines():
            m = re.match(r'(.*?):\s*(?:[0-9a-f]+ )?(\S) (\S+?)(?:@\S*)?$', line)
            if m and m.group(1) in table:
                table[m.group(1)][m.group(3)] = m.group(2) not in 'Uwv'
    read(['nm', '-A'], [u.path for u in units if not u.shared])
    read(['nm', '-A', '-D'], [u.path for u in units if u.shared])
    return table


def typeinfo_bases(units):
    """Mangled class -> mangled direct bases, from the typeinfo the objects define."""
    paths = sorted({u.path.split(':')[0] for u in units if not u.shared})
    if not paths:
        return {}
    out = subprocess.run(['objdump', '-tr'] + paths, capture_output=True, text=True, check=True).stdout
    result, ranges, section = {}, {}, None
    for line in out.splitlines():
        if '_ZTI' not in line:   # most lines: the code's relocations
            if ':     file format ' in line:
                ranges, section = {}, None
            elif line.startswith('RELOCATION RECORDS FOR ['):
                section = line[len('RELOCATION RECORDS FOR ['):-2]
            continue
        m = re.match(r'([0-9a-f]{16}) .{7} (\S+)\s+([0-9a-f]+)\s+(?:\.hidden\s+)?_ZTI(\S+)$', line)
        if m:
            start = int(m.group(1), 16)
            ranges.setdefault(m.group(2), []).append((start, start + int(m.group(3), 16), m.group(4)))
            continue
        if line.startswith('RELOCATION RECORDS FOR ['):
            section = line[len('RELOCATION RECORDS FOR ['):-2]
            continue
        m = re.match(r'([0-9a-f]+)\s+\S+\s+_ZTI(\S+?)(?:\+0x0)?$', line)
        if m and section in ranges:
            at = int(m.group(1), 16)
            for start, end, owner in ranges[section]:
                if start <= at < end and owner != m.group(2):
                    result.setdefault(owner, set()).add(m.group(2))
    return result


def contents(unit):
    """The bytes of a unit (an archive member's alone)."""
    if ':' in unit.path:
        archive, member = unit.path.split(':', 1)
        return subprocess.run(['ar', 'p', archive, member], capture_output=True, check=True).stdout
    return open(unit.path, 'rb').read()


def planted_library(program, kind, code, scratch, number, words, output, toolkit, flags_of):
    """Builds code (compiled with flags_of's flags, a library source's: position-
    independent) into a 'shared' or 'static' library of its own, links it into a
    copy of the program (words, output) and returns that library's units as the
    copy's link gives them."""
    obj = program.compile_copy(flags_of, code, os.path.join(scratch, '%d-planted.cpp' % number))
    library = os.path.join(scratch, 'libplanted%d.%s' % (number, 'so' if kind == 'shared' else 'a'))
    if kind == 'shared':
        flags = [w for w in words[1:words.index('-o')] if w.startswith('-f') or w.startswith('-O')]
        command = [words[0], '-shared'] + flags + ['-o', library, obj, '-Wl,-soname,' + os.path.basename(library)]
    else:
        command = ['ar', 'rcs', library, obj]
    subprocess.run(command, check=True, capture_output=True)
    extra = ['-Wl,--no-as-needed', library, '-Wl,-rpath,' + scratch] if kind == 'shared' else [library]
    units = program.units(*program.relink(words, os.path.join(scratch, 'tarvine%d' % number), extra), toolkit)
    found = [u for u in units if u.path.split(':')[0] == os.path.realpath(library)]
    if not found:
        raise SystemExit('self-test: %s not found in the copy of the program' % library)
    return found


def sections(data):
    """An ELF file's sections by name."""
    if data[:4] != b'\x7fELF' or data[4] != 2:
        return {}
    shoff, = struct.unpack_from('<Q', data, 0x28)
    entsize, count, names = struct.unpack_from('<HHH', data, 0x3a)
    headers = [struct.unpack_from('<IIQQQQ', data, shoff + i * entsize) for i in range(count)]
    table = headers[names]
    def name(at):
        start = table[4] + at
        return data[start:data.index(b'\0', start)].decode()
    return {name(h[0]): data[h[4]:h[4] + h[5]] for h in headers if h[1] != 8}   # 8: no bytes (bss)


def code_references(unit, names):
    """Those of names that unit's code refers to (relocations in .text sections; a
    shared library's calls and addresses), not only its data (a vtable's slots)."""
    if unit.shared:   # called through the procedure linkage table, or its address taken
        out = subprocess.run(['objdump', '-R', unit.path], capture_output=True, text=True, check=True).stdout
        return {w[2].split('@')[0] for w in (line.split() for line in out.splitlines())
                if len(w) >= 3 and w[1] in ('R_X86_64_JUMP_SLOT', 'R_X86_64_GLOB_DAT') and w[2].split('@')[0] in names}
    out = subprocess.run(['objdump', '-r', unit.path.split(':')[0]], capture_output=True, text=True,
                         check=True).stdout
    member = unit.path.split(':')[1] if ':' in unit.path else None
    found, section, current = set(), None, member is None
    for line in out.splitlines():
        if ':     file format ' in line:
            current = member is None or line.startswith(member + ':')
        elif line.startswith('RELOCATION RECORDS FOR ['):
            section = line[len('RELOCATION RECORDS FOR ['):-2]
        elif current and section and section.startswith('.text'):
            words = line.split()
            if len(words) >= 3 and re.sub(r'[-+]0x[0-9a-f]+$', '', words[2]) in names:
                found.add(re.sub(r'[-+]0x[0-9a-f]+$', '', words[2]))
    return found


def inlined(unit):
    """The linkage names of the functions inlined into unit's code, from its debug
    information (DW_TAG_inlined_subroutine, through its abstract origin)."""
    path = unit.path
    if ':' in path:
        path = os.path.join(tempfile.mkdtemp(prefix='linked.'), 'member.o')
        with open(path, 'wb') as out:
            out.write(contents(unit))
    out = subprocess.run(['readelf', '--debug-dump=info', path], capture_output=True, text=True).stdout
    dies, die, inlines = {}, None, []
    for line in out.splitlines():
        m = re.match(r'\s*<\d+><([0-9a-f]+)>: Abbrev Number: \d+ \((\w+)\)', line)
        if m:
            die = dies.setdefault(int(m.group(1), 16), {})
            if m.group(2) == 'DW_TAG_inlined_subroutine':
                inlines.append(die)
            continue
        # The name, the inlined copy's origin, and an out-of-class definition's link
        # to its declaration (DWARF's attribute whose name starts 'spec'), kept as
        # 'declaration'.
        m = re.match(r'\s*<[0-9a-f]+>\s+DW_AT_(linkage_name|abstract_origin|spec[a-z]*)\s*:.*?'
                     r'(?:<0x([0-9a-f]+)>|: (\S+))\s*$', line)
        if m and die is not None:
            key = 'declaration' if m.group(1).startswith('spec') else m.group(1)
            die[key] = int(m.group(2), 16) if m.group(2) else m.group(3)
    names = set()
    for die in inlines:
        seen = set()
        while die is not None and 'linkage_name' not in die and id(die) not in seen:
            seen.add(id(die))
            die = dies.get(die.get('abstract_origin', die.get('declaration')))
        if die and 'linkage_name' in die:
            names.add(die['linkage_name'])
    if path != unit.path:
        shutil.rmtree(os.path.dirname(path))
    return names


def demangled(names):
    names = sorted(names)
    return dict(zip(names, subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True,
                                          text=True, check=True).stdout.splitlines()))


def toolkit_libraries():
    """A test for the toolkit's own shared libraries, by the names wx-config links."""
    out = subprocess.run(['wx-config', '--libs', 'all'], capture_output=True, text=True).stdout
    names = set(re.findall(r'-l(wx_\S+)', out)) or {'wx_'}
    return lambda path: any(os.path.basename(path).startswith('lib' + n) for n in names)
