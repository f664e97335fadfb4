"""The command-line programs as users call them: --help on standard output
with status 0, --version, --opt=value beside --opt value, one line and
status 2 for a bad command line; rovena's store listing; the JSON Schemas
of a kalvor case and a rovena return against the examples and the programs;
kalvor's progress line, which only a terminal gets.

Run by ctest; the programs and server libraries come in the environment."""

import json
import os
import pty
import select
import shutil
import subprocess
import tempfile
import unittest

import jsonschema

SOURCE = os.environ["TAVINOR_SOURCE_DIR"]
VERSION = os.environ["TAVINOR_VERSION"]
PROGRAMS = {name: os.environ[variable] for name, variable in [
    ("kalvor", "KALVOR"), ("rovena", "ROVENA"), ("regsvr", "REGSVR"), ("wagetax-table", "WAGETAX_TABLE"),
    ("payslip_pdf", "PAYSLIP_PDF"), ("pdfdemo", "PDFDEMO")]}
KALVOR_EXAMPLES = os.path.join(SOURCE, "tools", "kalvor", "examples")
ROVENA_EXAMPLES = os.path.join(SOURCE, "tools", "rovena", "examples")


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def validator(path):
    schema = load(path)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


class Programs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="command-lines-")
        cls.env = dict(os.environ, AUTOMATION_REGISTRY=os.path.join(cls.folder, "registry.ini"),
                       TAVINOR_CRASH_DIR=os.path.join(cls.folder, "crash"))
        run = subprocess.run([PROGRAMS["regsvr"], "register", os.environ["KALVOR_SERVER"],
                              os.environ["ROVENA_SERVER"]], capture_output=True, text=True, env=cls.env)
        assert run.returncode == 0, run.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def run_program(self, name, *args, stdin=None, cwd=None):
        return subprocess.run([PROGRAMS[name], *args], input=stdin, capture_output=True, text=True,
                              env=self.env, timeout=120, cwd=cwd or self.folder)

    def new_folder(self, name):
        path = os.path.join(self.folder, name)
        os.mkdir(path)
        return path

    def test_help_and_version(self):
        for name in PROGRAMS:
            with self.subTest(name):
                helped = self.run_program(name, "--help")
                self.assertEqual((helped.returncode, helped.stderr), (0, ""))
                self.assertIn("Usage: " + name, helped.stdout)
                self.assertEqual(self.run_program(name, "-h").stdout, helped.stdout)
                version = self.run_program(name, "--version")
                self.assertEqual((version.returncode, version.stdout), (0, "%s %s\n" % (name, VERSION)))
        # The C host's help lost on a full disk is no success (the others: answers_test.py).
        with open("/dev/full", "w") as full:
            lost = subprocess.run([PROGRAMS["pdfdemo"], "--help"], stdout=full, stderr=subprocess.PIPE, text=True)
        self.assertEqual((lost.returncode, lost.stderr),
                         (1, "pdfdemo: cannot write to standard output: No space left on device\n"))

    def test_bad_command_lines_are_one_line_and_status_2(self):
        cases = [
            ("kalvor", [], "a command is needed: calc"),
            ("kalvor", ["frobnicate"], "unknown command 'frobnicate'"),
            ("kalvor", ["calc", "--fast"], "--fast"),
            ("kalvor", ["calc", "a.json", "b.json"], "b.json"),
            ("kalvor", ["--jsonl"], "unknown option '--jsonl'"),
            ("rovena", [], "a command is needed: build, sent, list, clear, clear-periode"),
            ("rovena", ["frobnicate"], "unknown command 'frobnicate'"),
            ("rovena", ["list", "--bogus"], "--bogus"),
            ("rovena", ["list", "stray"], "stray"),
            ("rovena", ["list", "--db"], "--db"),
            ("rovena", ["sent"], "ID is required"),
            ("rovena", ["sent", "1", "2"], "2"),
            ("rovena", ["clear-periode", "5"], "LHNR is required"),
            ("rovena", ["clear", "--yes"], "clear needs --db DIR"),
            ("regsvr", [], "a command is needed: register, unregister, list"),
            ("regsvr", ["install", "x.so"], "unknown command 'install'"),
            ("regsvr", ["register"], "LIBRARY is required"),
            ("regsvr", ["list", "extra"], "extra"),
            ("wagetax-table", ["2011"], "2011"),
            ("wagetax-table", ["--year=2011"], "--year"),
            ("payslip_pdf", [], "DOCUMENT is required"),
            ("payslip_pdf", ["in.json", "out.pdf", "more"], "more"),
            ("payslip_pdf", ["--id=12", "in.json", "out.pdf"], "--id needs 32 hexadecimal digits"),
            ("pdfdemo", [], "no output file given"),
            ("pdfdemo", ["--frob", "x.pdf"], "unknown option '--frob'"),
            ("pdfdemo", ["-x", "x.pdf"], "unknown option '-x'"),
            ("pdfdemo", ["--face"], "option '--face' needs a value"),
            ("pdfdemo", ["a.pdf", "b.pdf"], "unexpected argument 'b.pdf'"),
            ("pdfdemo", ["--id=xyz", "a.pdf"], "--id needs 32 hexadecimal digits"),
        ]
        empty = self.new_folder("bad-usage")
        for name, args, message in cases:
            with self.subTest(name=name, args=args):
                run = self.run_program(name, *args, stdin="", cwd=empty)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(run.stdout, "")
                lines = run.stderr.splitlines()
                self.assertEqual(len(lines), 2, run.stderr)
                self.assertTrue(lines[0].startswith(name + ": "), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(lines[1], "Try '%s --help'." % name)
                self.assertEqual(os.listdir(empty), [], "a bad command line made a file")

    def test_an_option_value_after_an_equals_sign_is_the_same(self):
        store = self.new_folder("equals")
        build = self.run_program("rovena", "build", os.path.join(ROVENA_EXAMPLES, "januari-2011.json"),
                                 "--db=" + store)
        self.assertEqual(build.returncode, 0, build.stderr)
        pdfs = self.new_folder("equals-pdf")
        ident = "0123456789abcdef0123456789abcdef"
        cases = [
            ("rovena", ["list", "--db", store, "--json"], ["list", "--db=" + store, "--json"], None),
            ("pdfdemo", ["--id", ident, "--face", "DejaVu Sans", os.path.join(pdfs, "a.pdf")],
             ["--id=" + ident, "--face=DejaVu Sans", os.path.join(pdfs, "b.pdf")], ("a.pdf", "b.pdf")),
        ]
        for name, spaced, joined, files in cases:
            with self.subTest(name):
                first, second = self.run_program(name, *spaced), self.run_program(name, *joined)
                self.assertEqual(first.returncode, 0, first.stderr)
                self.assertEqual((second.returncode, second.stdout), (0, first.stdout))
                if files:
                    with open(os.path.join(pdfs, files[0]), "rb") as a, open(os.path.join(pdfs, files[1]), "rb") as b:
                        self.assertEqual(a.read(), b.read())

    def test_rovena_lists_the_stored_returns(self):
        store = self.new_folder("list")
        for month in ("januari", "februari"):
            build = self.run_program("rovena", "build", os.path.join(ROVENA_EXAMPLES, month + "-2011.json"),
                                     "--db", store, "--json")
            self.assertEqual(build.returncode, 0, build.stderr)
            if month == "januari":
                self.assertEqual(self.run_program("rovena", "sent", "1", "--db", store).returncode, 0)
        listed = self.run_program("rovena", "list", "--db", store, "--json")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(json.loads(listed.stdout), [
            {"BerichtID": 1, "LhNr": "123456789L01", "PeriodeID": 1, "DatAanvTv": "2011-01-01",
             "DatEindTv": "2011-01-31", "Verzonden": True, "TotaalGeneraal": 1139},
            {"BerichtID": 2, "LhNr": "123456789L01", "PeriodeID": 2, "DatAanvTv": "2011-02-01",
             "DatEindTv": "2011-02-28", "Verzonden": False, "TotaalGeneraal": 1363},
        ])
        text = self.run_program("rovena", "list", cwd=store)
        self.assertEqual(text.returncode, 0, text.stderr)
        rows = [line.split() for line in text.stdout.splitlines()[1:]]
        self.assertEqual(rows, [["1", "123456789L01", "1", "2011-01-01", "-", "2011-01-31", "yes", "1139"],
                                ["2", "123456789L01", "2", "2011-02-01", "-", "2011-02-28", "no", "1363"]])

        emptied = self.new_folder("list-emptied")
        self.run_program("rovena", "build", os.path.join(ROVENA_EXAMPLES, "januari-2011.json"), "--db", emptied)
        self.assertEqual(self.run_program("rovena", "clear", "--db", emptied, "--yes").returncode, 0)
        self.assertEqual(self.run_program("rovena", "list", "--db", emptied, "--json").stdout, "[]\n")

    def test_rovena_list_never_makes_a_store(self):
        empty = self.new_folder("list-nothing")
        for args in (["list", "--db", empty], ["list", "--db", empty, "--json"], ["list"]):
            with self.subTest(args=args):
                run = self.run_program("rovena", *args, cwd=empty)
                self.assertEqual(run.returncode, 1)
                self.assertIn("no return store in", run.stderr)
                self.assertEqual(run.stdout, "")
                self.assertEqual(os.listdir(empty), [])
        missing = self.run_program("rovena", "list", "--db", os.path.join(self.folder, "nowhere"))
        self.assertEqual(missing.returncode, 1)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "nowhere")))

    def test_help_names_the_schemas(self):
        for name, schema in (("kalvor", "kalvor-case.schema.json"), ("rovena", "rovena-return.schema.json")):
            with self.subTest(name):
                self.assertIn(schema, self.run_program(name, "--help").stdout)

    def test_the_kalvor_case_schema(self):
        schema = validator(os.path.join(SOURCE, "tools", "kalvor", "kalvor-case.schema.json"))
        example = load(os.path.join(KALVOR_EXAMPLES, "payslip.json"))
        self.assertEqual(list(schema.iter_errors(example)), [])
        with open(os.path.join(KALVOR_EXAMPLES, "payslips.jsonl"), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if line.strip():
                    with self.subTest(line=number):
                        self.assertEqual([e.message for e in schema.iter_errors(json.loads(line))], [])
        # Cases the schema refuses, and so does kalvor.
        cases = [
            ("no inputs", lambda c: c.pop("inputs")),
            ("no Einddatum", lambda c: c["inputs"].pop("Einddatum")),
            ("no Geboortedatum", lambda c: c["inputs"].pop("Geboortedatum")),
            ("an unknown key", lambda c: c.update(extra=1)),
            ("fixed not a list", lambda c: c.update(fixed={"waarde": 1})),
            ("a component not an object", lambda c: c["fixed"].append(3000)),
            ("a list as a value", lambda c: c["inputs"].update(Tariefgroep=[1])),
            ("bases not a list", lambda c: c["relative"][0].update(bases={"svw": True})),
            ("svw false", lambda c: c["relative"][0]["bases"].append({"svw": False})),
        ]
        for name, change in cases:
            with self.subTest(name):
                case = load(os.path.join(KALVOR_EXAMPLES, "payslip.json"))
                change(case)
                self.assertFalse(schema.is_valid(case))
                run = self.run_program("kalvor", "calc", stdin=json.dumps(case))
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertFalse(json.loads(run.stdout)["ok"])
        # Names in another case are the same members to both.
        lower = load(os.path.join(KALVOR_EXAMPLES, "payslip.json"))
        lower["inputs"] = {k.lower(): v for k, v in lower["inputs"].items()}
        self.assertTrue(schema.is_valid(lower))
        self.assertEqual(self.run_program("kalvor", "calc", stdin=json.dumps(lower)).returncode, 0)

    def test_the_rovena_return_schema(self):
        schema = validator(os.path.join(SOURCE, "tools", "rovena", "rovena-return.schema.json"))
        for name in sorted(os.listdir(ROVENA_EXAMPLES)):
            with self.subTest(name):
                self.assertEqual([e.message for e in schema.iter_errors(load(os.path.join(ROVENA_EXAMPLES, name)))], [])
        cases = [
            ("no LhNr", lambda d: d.pop("LhNr")),
            ("an empty NmIp", lambda d: d.update(NmIp="")),
            ("no PeriodeID", lambda d: d.pop("PeriodeID")),
            ("no collective records", lambda d: d.pop("collectieven")),
            ("werknemers not a list", lambda d: d.update(werknemers={})),
            ("a list as a value", lambda d: d.update(NmIp=["x"])),
            ("an employee without sofinr", lambda d: d["werknemers"][0].pop("sofinr")),
            ("a short sofinr", lambda d: d["werknemers"][0].update(sofinr="12345")),
            ("nominatieven not a list", lambda d: d["werknemers"][0].update(nominatieven=1)),
        ]
        store = self.new_folder("schema-store")
        for name, change in cases:
            with self.subTest(name):
                document = load(os.path.join(ROVENA_EXAMPLES, "januari-2011.json"))
                change(document)
                self.assertFalse(schema.is_valid(document))
                run = self.run_program("rovena", "build", "--db", store, stdin=json.dumps(document))
                self.assertEqual(run.returncode, 1, run.stderr)
        upper = load(os.path.join(ROVENA_EXAMPLES, "januari-2011.json"))
        upper["WERKNEMERS"] = upper.pop("werknemers")
        self.assertTrue(schema.is_valid(upper))
        self.assertEqual(self.run_program("rovena", "build", "--db", store, stdin=json.dumps(upper)).returncode, 0)


class KalvorProgress(unittest.TestCase):
    """kalvor calc --jsonl with standard error on a pseudo-terminal."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="kalvor-progress-")
        cls.env = dict(os.environ, AUTOMATION_REGISTRY=os.path.join(cls.folder, "registry.ini"))
        subprocess.run([PROGRAMS["regsvr"], "register", os.environ["KALVOR_SERVER"]], check=True,
                       capture_output=True, env=cls.env)
        cls.cases = os.path.join(KALVOR_EXAMPLES, "payslips.jsonl")
        with open(cls.cases, encoding="utf-8") as f:
            cls.count = sum(1 for line in f if line.strip())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def run_on_terminal(self, *args, stdin_file=None):
        """Standard output to a pipe, standard error to a pseudo-terminal."""
        master, slave = pty.openpty()
        stdin = open(stdin_file, "rb") if stdin_file else subprocess.DEVNULL
        try:
            process = subprocess.Popen([PROGRAMS["kalvor"], "calc", "--jsonl", *args], stdin=stdin,
                                       stdout=subprocess.PIPE, stderr=slave, env=self.env)
        finally:
            os.close(slave)
            if stdin_file:
                stdin.close()
        terminal = b""
        while True:
            ready, _, _ = select.select([master], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the program closed the terminal
                break
            if not chunk:
                break
            terminal += chunk
        output = process.stdout.read()
        process.stdout.close()
        process.wait(60)
        os.close(master)
        return process.returncode, output, terminal.decode()

    def test_progress_shows_on_a_terminal_only(self):
        piped = subprocess.run([PROGRAMS["kalvor"], "calc", "--jsonl", self.cases], capture_output=True,
                               env=self.env, timeout=120)
        self.assertEqual(piped.returncode, 0)
        self.assertEqual(piped.stderr, b"")

        status, output, terminal = self.run_on_terminal(self.cases)
        self.assertEqual(status, 0)
        self.assertEqual(output, piped.stdout)
        last = terminal.replace("\r\n", "\n").split("\r")[-1]
        self.assertIn("%d/%d cases" % (self.count, self.count), last)
        self.assertIn("/s", last)
        self.assertIn("0:00 left", last)

        # From standard input the total is not known beforehand.
        status, output, terminal = self.run_on_terminal("-", stdin_file=self.cases)
        self.assertEqual((status, output), (0, piped.stdout))
        self.assertIn("%d cases" % self.count, terminal)
        self.assertNotIn("/%d" % self.count, terminal)
        self.assertNotIn("left", terminal)

        for quiet in ("--quiet", "-q"):
            with self.subTest(quiet):
                status, output, terminal = self.run_on_terminal(quiet, self.cases)
                self.assertEqual((status, output, terminal), (0, piped.stdout, ""))


if __name__ == "__main__":
    unittest.main()
