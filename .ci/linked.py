"""What a program of a Ninja build links, for the checks that read the program
rather than how its sources spell it (check-message-boxes, check-tooltips).

A program's units are the objects on its link line, the members of every static
archive on it (in the build folder or not) and every shared library it loads
(ldd), the toolkit's own but for those the caller leaves out. An object of the
build folder knows the sources it compiles (a unity batch's includes); an archive
member or a shared library from elsewhere knows none.
"""
import json, os, re, shlex, subprocess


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
        ldd = subprocess.run(['ldd', os.path.join(self.folder, output)], capture_output=True, text=True,
                             check=True).stdout
        for path in re.findall(r'=> (/\S+)', ldd):
            if not toolkit(path):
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


def demangled(names):
    names = sorted(names)
    return dict(zip(names, subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True,
                                          text=True, check=True).stdout.splitlines()))


def toolkit_libraries():
    """A test for the toolkit's own shared libraries, by the names wx-config links."""
    out = subprocess.run(['wx-config', '--libs', 'all'], capture_output=True, text=True).stdout
    names = set(re.findall(r'-l(wx_\S+)', out)) or {'wx_'}
    return lambda path: any(os.path.basename(path).startswith('lib' + n) for n in names)
