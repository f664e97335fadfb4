"""Every command-line program answers a table of command lines (help, version,
unknown commands and options, stray arguments, missing values, --opt=value)
with the exit status, standard output and standard error recorded in
answers.txt, byte for byte.

Run by ctest with the programs in the environment. After a deliberate change
of a help text or message, record the answers again with
    answers_test.py --record
(same environment) and read the difference before committing it."""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ANSWERS = os.path.join(HERE, "answers.txt")
VERSION = os.environ["TAVINOR_VERSION"]
PROGRAMS = {name: os.environ.get(variable, "") for name, variable in [
    ("kalvor", "KALVOR"), ("rovena", "ROVENA"), ("regsvr", "REGSVR"), ("wagetax-table", "WAGETAX_TABLE"),
    ("payslip_pdf", "PAYSLIP_PDF"), ("tavinorbackup-cli", "TAVINORBACKUP_CLI"),
    ("tavinorbackup", "TAVINORBACKUP"), ("morvel", "MORVEL")]}

# Each program's command lines; they run in an empty folder, so relative
# paths name nothing that exists.
COMMAND_LINES = {
    "kalvor": ["--help", "-h", "--version", "calc --help", "", "frobnicate", "--bogus", "--bogus=1 calc",
               "-x calc", "calc --bogus", "calc a.json b.json", "calc --jsonl=1", "calc --quiet=yes",
               "--version=1", "--help stray", "frobnicate --help", "frobnicate calc", "calc --bogus=1",
               "calc missing.json", "calc --jsonl missing.json"],
    "rovena": ["--help", "help", "--version", "build --help", "list --help", "", "frobnicate", "--bogus",
               "--db=x list", "list --bogus", "list stray", "list --db", "list --db=store", "list --db store",
               "list --json=1", "sent", "sent 1 2", "clear-periode 5", "clear --yes", "clear --db"],
    "regsvr": ["--help", "--version", "register --help", "", "install x.so", "register", "list extra",
               "--bogus list", "list --bogus", "unregister --all=1 x.so"],
    "wagetax-table": ["--help", "--version", "2011", "--year=2011", "-y", "--help=1"],
    "payslip_pdf": ["--help", "--version", "", "in.json", "in.json out.pdf more", "--id=12 in.json out.pdf",
                    "--id 12 in.json out.pdf", "--bogus in.json out.pdf", "--user", "--no-logo=1 in.json out.pdf",
                    "missing.json out.pdf"],
    "tavinorbackup-cli": ["--help", "-h", "--version", "", "frobnicate", "--bogus list", "--bogus=1 list",
                          "-x list", "list --json=x", "make --json", "--yes --bogus", "restore",
                          "restore a.zip b.zip", "list extra", "--server", "list --server", "--yes",
                          "--yes frobnicate", "--quiet=1 --program-dir=nowhere list", "--program-dir=nowhere list",
                          "--program-dir nowhere list", "list --program-dir=nowhere", "--version extra",
                          "--help list", "list --help", "frobnicate --help", "frobnicate list", "make --json=1"],
    "tavinorbackup": ["--help", "-h", "--version", "--bogus", "-x", "stray", "--program-dir", "--program-dir=x stray",
                      "--program-dir x stray", "-platform offscreen --bogus", "-platform offscreen stray",
                      "-platform offscreen --version", "--help=1", "-reverse --bogus", "-qwindowtitle --help stray",
                      "-style=Fusion --version", "-style Fusion -x", "-foo"],
    "morvel": ["--help", "--version", "-x", "--program-dir=x", "stray", "-platform offscreen --version",
               "-platform offscreen --bogus", "--version=1"],
}


def environment(folder):
    env = dict(os.environ, AUTOMATION_REGISTRY=os.path.join(folder, "registry.ini"),
               TAVINOR_BACKUP_SETTINGS=os.path.join(folder, "backup.ini"),
               TAVINOR_CRASH_DIR=os.path.join(folder, "crash"), XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_RUNTIME_DIR=folder, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def answer(program, command_line, folder):
    """The status, standard output and standard error of one run, in a fresh
    empty folder of its own."""
    work = tempfile.mkdtemp(dir=folder)
    run = subprocess.run([PROGRAMS[program]] + shlex.split(command_line), cwd=work, env=environment(folder),
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    shutil.rmtree(work)

    def plain(said):  # the same text whatever the run's folders are called
        return said.decode().replace(work, "@WORK@").replace(folder, "@HOME@").replace(VERSION, "@VERSION@")
    return run.returncode, plain(run.stdout), plain(run.stderr)


def parse(text):
    """answers.txt: per command line a "==> program arguments" line, its
    status, then its standard output and error, each after a marker line."""
    answers = {}
    for block in text.split("==> ")[1:]:
        head, rest = block.split("\n", 1)
        status, rest = rest.split("\n", 1)
        out, err = rest.split("--> stderr\n", 1)
        answers[head] = (int(status.removeprefix("status ")), out.removeprefix("--> stdout\n"), err)
    return answers


def record(folder):
    with open(ANSWERS, "w", encoding="utf-8") as f:
        for program, lines in COMMAND_LINES.items():
            for command_line in lines:
                status, out, err = answer(program, command_line, folder)
                for said in (out, err):  # the format needs each text to end its last line
                    assert said == "" or said.endswith("\n"), (program, command_line, said)
                f.write("==> %s %s\nstatus %d\n--> stdout\n%s--> stderr\n%s"
                        % (program, command_line, status, out, err))


class Answers(unittest.TestCase):
    def test_every_command_line_answers_as_recorded(self):
        with open(ANSWERS, encoding="utf-8") as f:
            recorded = parse(f.read())
        folder = tempfile.mkdtemp(prefix="answers-")  # private (0700), as a runtime folder must be
        self.addCleanup(shutil.rmtree, folder)
        for program, lines in COMMAND_LINES.items():
            if not PROGRAMS[program]:
                continue
            for command_line in lines:
                with self.subTest(program=program, command_line=command_line):
                    self.assertEqual(answer(program, command_line, folder),
                                     recorded["%s %s" % (program, command_line)])

    def test_a_window_program_answers_without_a_display(self):
        # No display and no platform chosen: making the application would end
        # the program in the toolkit's own abort, so the line is read before.
        cases = [
            ("tavinorbackup", "-platform xcb --bogus", 2, "tavinorbackup: onbekende optie --bogus"),
            ("tavinorbackup", "-reverse stray", 2, "tavinorbackup: overbodig argument stray"),
            ("tavinorbackup", "-qwindowtitle --help --program-dir", 2,
             "tavinorbackup: optie --program-dir mist haar waarde"),
            ("tavinorbackup", "-style=Fusion --version", 0, "tavinorbackup @VERSION@"),
            ("morvel", "-platform wayland -x", 2, "morvel: onbekende optie -x"),
            ("morvel", "-display :99 --help", 0, "gebruik: morvel [opties]"),
        ]
        folder = tempfile.mkdtemp(prefix="answers-")
        self.addCleanup(shutil.rmtree, folder)
        for program, command_line, status, first_line in cases:
            if not PROGRAMS[program]:
                continue
            with self.subTest(program=program, command_line=command_line):
                env = environment(folder)
                del env["QT_QPA_PLATFORM"]
                run = subprocess.run([PROGRAMS[program]] + shlex.split(command_line), env=env,
                                     stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
                said = (run.stderr if status else run.stdout).replace(VERSION, "@VERSION@")
                self.assertEqual((run.returncode, said.split("\n")[0]), (status, first_line), run.stderr)
                if status:
                    self.assertEqual(said, "%s\nTry '%s --help'.\n" % (first_line, program))

    def test_help_and_version_that_cannot_be_written_are_no_success(self):
        # A full disk under standard output: the text is lost, so the status says so.
        folder = tempfile.mkdtemp(prefix="answers-")
        self.addCleanup(shutil.rmtree, folder)
        for program in PROGRAMS:
            if not PROGRAMS[program]:
                continue
            for option in ("--help", "--version"):
                with self.subTest(program=program, option=option), open("/dev/full", "w") as full:
                    run = subprocess.run([PROGRAMS[program], option], env=environment(folder), stdout=full,
                                         stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=60)
                    self.assertEqual(run.returncode, 1, run.stderr)
                    self.assertRegex(run.stderr, "^%s: .*: No space left on device\n$" % program)


if __name__ == "__main__":
    if sys.argv[1:] == ["--record"]:
        with tempfile.TemporaryDirectory(prefix="answers-") as folder:
            record(folder)
    else:
        unittest.main()
