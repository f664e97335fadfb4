"""The command lines of tavinorbackup-cli, tavinorbackup and morvel as a table
of invocations (status, words in standard output and error), then the backup
list for scripts and the progress line on a terminal.

usage: command_lines_test.py VERSION CLI [WINDOW MORVEL]
(the window programs run under the offscreen platform; absent ones are skipped)"""
import json
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

VERSION, CLI = sys.argv[1], sys.argv[2]
WINDOW = sys.argv[3] if len(sys.argv) > 3 else ""
MORVEL = sys.argv[4] if len(sys.argv) > 4 else ""
PROGRAMS = {"tavinorbackup-cli": CLI, "tavinorbackup": WINDOW, "morvel": MORVEL}


class PayrollFolder(unittest.TestCase):
    """A payroll program's folder with its data, and settings of its own."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="welmora-cli-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.program = os.path.join(self.root, "prog")
        os.makedirs(os.path.join(self.program, "data"))
        os.makedirs(os.path.join(self.program, "backup"))
        self.write("tavinor", "#!/bin/sh\n")
        self.write("data/DATABASE.INI", "[db]\npath=data\n")
        self.write("data/afdel_functie.dbf", "A" * 5000)
        self.write("Aangiften.nx1", "SQLite format 3 aangiften")
        self.env = dict(os.environ, TAVINOR_BACKUP_SETTINGS=os.path.join(self.root, "backup.ini"),
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"), QT_QPA_PLATFORM="offscreen")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def write(self, name, text):
        with open(os.path.join(self.program, name), "w", encoding="utf-8") as f:
            f.write(text)

    def run_program(self, program, arguments, **kwargs):
        return subprocess.run([program] + [a.replace("PROG", self.program) for a in arguments], env=self.env,
                              capture_output=True, text=True, timeout=60, **kwargs)


TRY = "Try '{}' --help'."
# program, arguments, status, words in stdout, words in stderr ("" = must be empty)
CASES = [
    ("tavinorbackup-cli", ["--help"], 0, ["gebruik: tavinorbackup-cli", "restore-file", "--quiet", "--json"], ""),
    ("tavinorbackup-cli", ["-h"], 0, ["opdrachten:"], ""),
    ("tavinorbackup-cli", ["--version"], 0, ["tavinorbackup-cli " + VERSION], ""),
    ("tavinorbackup-cli", ["--program-dir=PROG", "list"], 0, [], ""),
    ("tavinorbackup-cli", ["--program-dir", "PROG", "list", "--json"], 0, ["[]"], ""),
    ("tavinorbackup-cli", ["list", "--program-dir=PROG"], 0, [], ""),  # options may follow the command
    ("tavinorbackup-cli", ["--program-dir=PROG", "--server=http://127.0.0.1:9", "list"], 0, [], ""),
    ("tavinorbackup-cli", [], 2, [], ["tavinorbackup-cli: geef een opdracht\n", "Try 'tavinorbackup-cli --help'."]),
    ("tavinorbackup-cli", ["frobnicate"], 2, [], ["onbekende opdracht frobnicate\n"]),
    ("tavinorbackup-cli", ["--bogus", "list"], 2, [], ["onbekende optie --bogus\n"]),
    ("tavinorbackup-cli", ["list", "--json=x"], 2, [], ["Try 'tavinorbackup-cli --help'."]),
    ("tavinorbackup-cli", ["make", "--json"], 2, [], ["onbekende optie --json\n"]),
    ("tavinorbackup-cli", ["restore"], 2, [], ["restore mist zijn argument\n"]),
    ("tavinorbackup-cli", ["restore", "a.zip", "b.zip"], 2, [], ["overbodig argument b.zip\n"]),
    ("tavinorbackup-cli", ["list", "extra"], 2, [], ["overbodig argument extra\n"]),
    ("tavinorbackup-cli", ["--server"], 2, [], ["optie --server mist haar waarde\n"]),
    ("tavinorbackup", ["--help"], 0, ["gebruik: tavinorbackup", "--program-dir DIR", "opent geen venster"], ""),
    ("tavinorbackup", ["--version"], 0, ["tavinorbackup " + VERSION], ""),
    ("tavinorbackup", ["--bogus"], 2, [], ["tavinorbackup: onbekende optie --bogus\n", "Try 'tavinorbackup --help'."]),
    ("tavinorbackup", ["-platform", "offscreen", "--bogus"], 2, [], ["onbekende optie --bogus\n"]),
    ("tavinorbackup", ["stray"], 2, [], ["overbodig argument stray\n"]),
    ("tavinorbackup", ["--program-dir"], 2, [], ["optie --program-dir mist haar waarde\n"]),
    ("tavinorbackup", ["--program-dir=PROG", "stray"], 2, [], ["overbodig argument stray\n"]),
    ("morvel", ["--help"], 0, ["gebruik: morvel", "--version"], ""),
    ("morvel", ["-platform", "offscreen", "--version"], 0, ["morvel " + VERSION], None),
    ("morvel", ["--version"], 0, ["morvel " + VERSION], ""),
    ("morvel", ["-x"], 2, [], ["morvel: onbekende optie -x\n", "Try 'morvel --help'."]),
    ("morvel", ["--program-dir=x"], 2, [], ["onbekende optie --program-dir\n"]),
    ("morvel", ["stray"], 2, [], ["overbodig argument stray\n"]),
]


class Invocations(PayrollFolder):
    def test_table(self):
        for name, arguments, status, out_words, err_words in CASES:
            if not PROGRAMS[name]:
                continue
            with self.subTest(program=name, arguments=arguments):
                run = self.run_program(PROGRAMS[name], arguments)
                self.assertEqual(run.returncode, status, run.stderr)
                for word in out_words:
                    self.assertIn(word, run.stdout)
                if err_words == "":
                    self.assertEqual(run.stderr, "")
                elif err_words is not None:
                    for word in err_words:
                        self.assertIn(word, run.stderr)
                if status == 2:  # a usage error: one line and the hint, nothing on standard output
                    self.assertEqual(run.stdout, "")
                    self.assertEqual(len(run.stderr.strip("\n").split("\n")[-2:]), 2)
                    self.assertTrue(run.stderr.endswith("Try '{} --help'.\n".format(name)), run.stderr)


class ListForScripts(PayrollFolder):
    def test_each_backup_with_date_size_colour_and_meaning(self):
        made = self.run_program(CLI, ["--program-dir", "PROG", "make", "PROG/backup/eigen.zip"])
        self.assertEqual(made.returncode, 0, made.stderr)
        subprocess.run(["zip", "-q", os.path.join(self.program, "backup", "ander.zip"), "DATABASE.INI"],
                       cwd=os.path.join(self.program, "data"), check=True)
        self.write("backup/kapot.zip", "geen zip")
        os.utime(os.path.join(self.program, "backup", "kapot.zip"), (1700000000, 1700000000))

        run = self.run_program(CLI, ["--program-dir", "PROG", "list", "--json"])
        self.assertEqual(run.returncode, 0, run.stderr)
        listed = {b["name"]: b for b in json.loads(run.stdout)}
        self.assertEqual(sorted(listed), ["ander.zip", "eigen.zip", "kapot.zip"])
        self.assertEqual([(listed[n]["colour"], listed[n]["meaning"]) for n in sorted(listed)],
                         [("olive", "ander programma of jaar"), ("lime", "deze administratie"),
                          ("red", "geen backup van deze soort")])
        self.assertEqual(listed["kapot.zip"]["size"], len("geen zip"))
        self.assertEqual(listed["eigen.zip"]["size"],
                         os.path.getsize(os.path.join(self.program, "backup", "eigen.zip")))
        self.assertEqual(listed["kapot.zip"]["date"], time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(1700000000)))
        # The plain list says the same colours.
        plain = self.run_program(CLI, ["--program-dir", "PROG", "list"]).stdout
        self.assertEqual(plain, "olive\tander.zip\nlime\teigen.zip\nred\tkapot.zip\n")


class ProgressOnATerminal(PayrollFolder):
    def on_terminal(self, arguments):
        """Runs the backup tool with standard error on a pseudo-terminal: its
        exit status, standard output and what the terminal showed."""
        master, slave = pty.openpty()
        process = subprocess.Popen([CLI, "--program-dir", self.program] + arguments, env=self.env,
                                   stdout=subprocess.PIPE, stderr=slave, stdin=subprocess.DEVNULL)
        os.close(slave)
        shown = b""
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the program ended and closed the terminal
                break
            if not chunk:
                break
            shown += chunk
        out = process.stdout.read().decode()
        process.stdout.close()
        status = process.wait(30)
        os.close(master)
        return status, out, shown.decode()

    def test_make_and_restore_show_progress_unless_quiet(self):
        status, out, shown = self.on_terminal(["make", os.path.join(self.program, "backup", "a.zip")])
        self.assertEqual(status, 0, shown)
        self.assertEqual(out, "")
        self.assertIn("Backup maken: 100% van 100%", shown)
        self.assertTrue(shown.endswith("\n"), shown)  # the line is ended: the prompt starts on its own

        status, _, shown = self.on_terminal(["--yes", "restore", "a.zip"])
        self.assertEqual(status, 0, shown)
        self.assertRegex(shown, r"Terugzetten: [0-9,]+ kB van [0-9,]+ kB \(100%\)")

        status, _, shown = self.on_terminal(["--quiet", "make", os.path.join(self.program, "backup", "b.zip")])
        self.assertEqual(status, 0, shown)
        self.assertEqual(shown, "De backup is geplaatst in {}/backup\r\n".format(self.program))  # no progress

    def test_nothing_on_a_pipe(self):
        run = self.run_program(CLI, ["--program-dir", "PROG", "make", "PROG/backup/a.zip"])
        self.assertEqual((run.returncode, run.stdout), (0, ""))
        self.assertEqual(run.stderr, "De backup is geplaatst in {}/backup\n".format(self.program))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
