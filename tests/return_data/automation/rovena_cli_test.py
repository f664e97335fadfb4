"""The rovena command-line client: a return from JSON through the
automation interfaces, two months with a correction, and bad input that is
refused with a message naming the field, exit status 1 and nothing stored.

Run by ctest with librovena.so registered in $AUTOMATION_REGISTRY and
$ROVENA_CLIENT naming the rovena program."""

import json
import os
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

ROVENA = os.environ["ROVENA_CLIENT"]
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                        "tools", "rovena", "examples")
# The project's own schema of the message, and the shared folder's where present.
SCHEMAS = [path for path in (
    os.path.join(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."), "return_message", "loonaangifte.xsd"),
    os.path.join(os.environ.get("TAVINOR_SHARED_DIR", ""), "loonaangifte-2011.xsd")) if os.path.exists(path)]


def example(name):
    with open(os.path.join(EXAMPLES, name), encoding="utf-8") as f:
        return json.load(f)


class RovenaClient(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rovena-cli-")
        self.db = os.path.join(self.folder, "db")
        os.mkdir(self.db)
        self.env = dict(os.environ, TAVINOR_CRASH_DIR=os.path.join(self.folder, "crash"))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def rovena(self, *args, document=None):
        stdin = json.dumps(document) if document is not None else None
        return subprocess.run([ROVENA, *args], input=stdin, capture_output=True, text=True,
                              env=self.env, timeout=60)

    def build(self, document):
        run = self.rovena("build", "-", "--json", "--db", self.db, document=document)
        self.assertEqual(run.returncode, 0, run.stderr)
        return json.loads(run.stdout)

    def store_bytes(self):
        contents = {}
        for name in sorted(os.listdir(self.db)):
            with open(os.path.join(self.db, name), "rb") as f:
                contents[name] = f.read()
        return contents

    def stored_returns(self):
        with sqlite3.connect(os.path.join(self.db, "Aangiften.nx1")) as db:
            return db.execute("select count(*) from Aangiften").fetchone()[0]

    def test_two_months_with_a_correction(self):
        januari = self.build(example("januari-2011.json"))
        self.assertEqual((januari["ok"], januari["BerichtID"], januari["Correcties"]), (True, 1, ""))
        sent = self.rovena("sent", str(januari["BerichtID"]), "--db", self.db)
        self.assertEqual(sent.returncode, 0, sent.stderr)

        februari = self.build(example("februari-2011.json"))
        self.assertEqual(februari["BerichtID"], 2)
        self.assertEqual(februari["TotaalGeneraal"], 1139 + 224)
        self.assertEqual(februari["Correcties"], "01-01-2011 t/m 31-01-2011 \u20ac 224\r\n")
        xml = februari["Xml"]
        self.assertIn("<IdBer>123456789/2</IdBer>", xml)
        self.assertIn("<Saldo>224</Saldo>", xml)
        self.assertIn("<TotGen>1363</TotGen>", xml)
        self.assertEqual(xml.count("<TijdvakCorrectie>"), 1)
        # "2000.1" as a JSON number arrives as an exact amount.
        self.assertIn("<LnLbPh>2000.10</LnLbPh>", xml)

        # Without --json the message itself goes to standard output.
        plain = subprocess.run([ROVENA, "build", os.path.join(EXAMPLES, "februari-2011.json"), "--db", self.db],
                               capture_output=True, text=True, env=self.env, timeout=60)
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertTrue(plain.stdout.startswith("<Loonaangifte"))
        if shutil.which("xmllint"):
            for schema in SCHEMAS:
                check = subprocess.run(["xmllint", "--noout", "--schema", schema, "-"], input=plain.stdout,
                                       capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, schema + ": " + check.stderr)

    def test_bad_input_names_the_field_and_the_employee_and_stores_nothing(self):
        def with_change(change):
            document = example("januari-2011.json")
            change(document)
            return document

        def nominatief(d):
            return d["werknemers"][0]["nominatieven"][0]

        jansen = " (employee Jansen, PersNr 1, sofinr 111222333)"
        cases = [
            ("unknown member", lambda d: d["werknemers"][0].update(Foo=1),
             "werknemers[0].Foo" + jansen + ": no such member"),
            ("short sofi number", lambda d: d["werknemers"][1].update(sofinr="12345"),
             "werknemers[1].sofinr (employee Bakker, PersNr 2, sofinr 12345): Sofinummer is ongeldig"),
            ("sofi number of letters", lambda d: d["werknemers"][0].update(sofinr="abcdefghi"),
             "werknemers[0].sofinr (employee Jansen, PersNr 1, sofinr abcdefghi): Sofinummer is ongeldig: "
             "'abcdefghi' is not a number of 7 to 9 digits"),
            ("sofi number with a leading space", lambda d: d["werknemers"][0].update(sofinr=" 11122233"),
             "Sofinummer is ongeldig: ' 11122233' is not a number of 7 to 9 digits"),
            ("employee without sofi number", lambda d: d["werknemers"][0].pop("sofinr"),
             "werknemers[0].sofinr (employee Jansen, PersNr 1): is missing"),
            ("impossible date", lambda d: d["collectieven"][0].update(DatAanvTv="2011-02-30"),
             "collectieven[0].DatAanvTv: "),
            ("a date that is a number", lambda d: d["werknemers"][0].update(GebDat=27000),
             "werknemers[0].GebDat" + jansen + ": takes a date \"YYYY-MM-DD\", not 27000"),
            ("fraction for whole euros", lambda d: d["collectieven"][0].update(TotTeBet=10.5),
             "collectieven[0].TotTeBet: takes a whole number, not 10.5"),
            ("whole number with a leading space", lambda d: d["werknemers"][0].update(HuisNr=" 12"),
             "werknemers[0].HuisNr" + jansen + ": takes a whole number, not ' 12'"),
            ("truth value as an amount", lambda d: nominatief(d).update(LnLbPh=True),
             "werknemers[0].nominatieven[0].LnLbPh" + jansen + ": takes an amount such as 2500.00, not a truth value"),
            ("number as an indicator", lambda d: d["werknemers"][0].update(IndWW=1),
             "werknemers[0].IndWW" + jansen + ": takes true or false, not 1"),
            ("negative count", lambda d: nominatief(d).update(AantSV=-5),
             "werknemers[0].nominatieven[0].AantSV" + jansen + ": takes a count of 0 or more, not -5"),
            ("five decimals", lambda d: nominatief(d).update(LnLbPh=1.00001),
             "werknemers[0].nominatieven[0].LnLbPh" + jansen + ": 1.00001 has more than four decimals"),
            ("five decimals in a text", lambda d: nominatief(d).update(LnLbPh="2500.00001"),
             "werknemers[0].nominatieven[0].LnLbPh" + jansen + ": 2500.00001 has more than four decimals"),
            ("amount with a leading space", lambda d: nominatief(d).update(LnLbPh=" 2500.00"),
             "LnLbPh" + jansen + ": takes an amount such as 2500.00, not ' 2500.00'"),
            ("amount the store cannot keep", lambda d: nominatief(d).update(LnLbPh="1000000000000.0001"),
             "LnLbPh" + jansen + ": Het bedrag 1000000000000.0001 kan niet exact worden bewaard"),
            ("top of the amount range", lambda d: nominatief(d).update(LnLbPh="922337203685477.5807"),
             "LnLbPh" + jansen + ": Het bedrag 922337203685477.5807 kan niet exact worden bewaard"),
            ("a list where a value belongs", lambda d: d.update(NmIp=["x"]),
             "NmIp: expected a value, not a list"),
            ("werknemers not a list", lambda d: d.update(werknemers={}),
             "werknemers: expected a list, not an object"),
            ("a method as a property", lambda d: d.update(ClearDB=1),
             "ClearDB: is not a property that can be set"),
            ("the message as a property", lambda d: d.update(Xml="<x/>"),
             "Xml: is not a property that can be set"),
            ("same member twice", lambda d: d["werknemers"][0].update(SOFINR="111222333"),
             "werknemers[0].SOFINR" + jansen + ": given twice"),
            ("no payroll tax number", lambda d: d.pop("LhNr"),
             "LhNr: is missing: a return needs the employer's payroll tax number"),
            ("an empty return", lambda d: d.clear(),
             "LhNr: is missing"),
            ("no employer name", lambda d: d.update(NmIp=""), "NmIp: is missing"),
            ("no period", lambda d: d.pop("PeriodeID"), "PeriodeID: is missing"),
            ("no collective record of the period", lambda d: d["collectieven"][0].update(PeriodeID=2),
             "collectieven: no collective record of period 1"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                run = self.rovena("build", "--db", self.db, document=with_change(change))
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertTrue(run.stderr.startswith("rovena: "), run.stderr)
                self.assertIn(message, run.stderr)
                self.assertEqual(run.stdout, "")
        self.assertEqual(self.stored_returns(), 0)

        broken = subprocess.run([ROVENA, "build", "--db", self.db], input='{"LhNr": "1",\n "x" 2}',
                                capture_output=True, text=True, env=self.env, timeout=60)
        self.assertEqual(broken.returncode, 1)
        self.assertIn("rovena: standard input, line 2, column 6: expected ':'", broken.stderr)

    def test_a_sofi_number_failing_the_eleven_check_is_built_with_a_warning(self):
        valid = self.build(example("januari-2011.json"))
        self.assertNotIn("warnings", valid)

        document = example("januari-2011.json")
        document["werknemers"][1]["sofinr"] = "044455566"  # 150 is no multiple of 11
        run = self.rovena("build", "-", "--json", "--db", self.db, document=document)
        self.assertEqual(run.returncode, 0, run.stderr)
        answer = json.loads(run.stdout)
        warning = ("werknemers[1].sofinr (employee Bakker, PersNr 2, sofinr 044455566): 044455566 fails the "
                   "eleven-check of citizen service numbers; the tax authority rejects a return with this number")
        self.assertEqual(answer["warnings"], [warning])
        self.assertIn("rovena: warning: " + warning, run.stderr)
        self.assertIn("<SofiNr>044455566</SofiNr>", answer["Xml"])
        self.assertEqual(self.stored_returns(), 2)

    def test_a_message_that_cannot_be_written_leaves_the_store_as_it_was(self):
        self.build(example("januari-2011.json"))
        before = self.store_bytes()
        for args in ([], ["--json"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                run = subprocess.run([ROVENA, "build", os.path.join(EXAMPLES, "januari-2011.json"), "--db", self.db,
                                      *args], stdout=full, stderr=subprocess.PIPE, text=True, env=self.env,
                                     timeout=60)
                self.assertEqual(run.returncode, 1)
                self.assertIn("rovena: cannot write the output: No space left on device; nothing was stored",
                              run.stderr)
                self.assertEqual(self.stored_returns(), 1)
                self.assertEqual(self.store_bytes(), before)
        # The next build gets the id the lost one would have had.
        self.assertEqual(self.build(example("januari-2011.json"))["BerichtID"], 2)

    def test_a_build_that_fails_says_why_and_stores_nothing(self):
        # February corrects January, which was never sent.
        run = self.rovena("build", "--json", "--db", self.db, document=example("februari-2011.json"))
        self.assertEqual(run.returncode, 1)
        self.assertIn("the message could not be built: MaakOfZoekTijdvakCorrectie: Collectieven van "
                      "periode 1 niet gevonden.; nothing was stored", run.stderr)
        self.assertEqual(json.loads(run.stdout)["ok"], False)
        self.assertEqual(self.stored_returns(), 0)

    def test_store_commands(self):
        first = self.build(example("januari-2011.json"))["BerichtID"]
        second = self.build(example("januari-2011.json"))["BerichtID"]
        self.assertEqual(self.rovena("clear-periode", str(second), "123456789L01", "--db", self.db).returncode, 0)
        missing = self.rovena("sent", str(first), "--db", self.db)
        self.assertEqual(missing.returncode, 1)
        self.assertIn("no stored return has BerichtID %d" % first, missing.stderr)
        self.assertEqual(self.rovena("sent", str(second), "--db", self.db).returncode, 0)
        self.assertEqual(self.rovena("clear", "--db", self.db, "--yes").returncode, 0)
        self.assertEqual(self.stored_returns(), 0)

        nowhere = self.rovena("sent", "1", "--db", os.path.join(self.folder, "nowhere"))
        self.assertEqual(nowhere.returncode, 1)
        self.assertIn("does not exist", nowhere.stderr)
        self.assertEqual(self.rovena("sent", "twelve", "--db", self.db).returncode, 1)
        self.assertEqual(self.rovena("frobnicate").returncode, 2)
        helped = self.rovena("--help")
        self.assertEqual(helped.returncode, 0)
        self.assertIn('"nominatieven"', helped.stdout)

    def test_clear_needs_the_folder_and_a_yes_and_never_makes_a_store(self):
        self.build(example("januari-2011.json"))
        elsewhere = os.path.join(self.folder, "elsewhere")
        os.mkdir(elsewhere)
        cases = [
            ("no --db", ["clear", "--yes"], 2, "rovena: clear needs --db DIR"),
            ("no --yes", ["clear", "--db", self.db], 1,
             "rovena: clear deletes every stored return in %s, sent ones included; give --yes" % self.db),
            ("a folder without a store", ["clear", "--db", elsewhere, "--yes"], 1,
             "rovena: no return store in %s: Aangiften.nx1 is missing" % elsewhere),
            ("sent without a store", ["sent", "1", "--db", elsewhere], 1, "no return store in"),
            ("clear-periode without a store", ["clear-periode", "5", "123456789L01", "--db", elsewhere], 1,
             "no return store in"),
        ]
        for name, args, status, message in cases:
            with self.subTest(name):
                run = subprocess.run([ROVENA, *args], capture_output=True, text=True, env=self.env,
                                     timeout=60, cwd=elsewhere)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(message, run.stderr)
                self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(self.stored_returns(), 1)

    def test_eight_builds_into_a_new_folder_at_once_all_succeed(self):
        document = json.dumps(example("januari-2011.json"))
        runs = [subprocess.Popen([ROVENA, "build", "-", "--json", "--db", self.db], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=self.env)
                for _ in range(8)]
        answers = [run.communicate(document, timeout=120) for run in runs]
        for run, (out, err) in zip(runs, answers):
            self.assertEqual(run.returncode, 0, err)
        self.assertEqual(sorted(json.loads(out)["BerichtID"] for out, _ in answers), list(range(1, 9)))
        self.assertEqual(self.stored_returns(), 8)

    def test_a_full_disk_leaves_neither_a_return_nor_a_journal(self):
        # A small tmpfs of its own, mounted in a private mount namespace; the
        # store is made, the disk filled to a few hundred kB, then a return
        # too large for what is left is built.
        if not shutil.which("unshare"):
            self.skipTest("unshare is not installed")
        big = example("januari-2011.json")
        jansen = big["werknemers"][0]
        big["werknemers"] = [dict(jansen, PersNr=str(i), SignNm="Jansen" + "x" * 300) for i in range(1500)]
        with open(os.path.join(self.folder, "big.json"), "w", encoding="utf-8") as f:
            json.dump(big, f)
        script = r"""
            set -e
            disk=$1/disk; mkdir $disk
            mount -t tmpfs -o size=8m tmpfs $disk || exit 77
            mkdir $disk/db
            "$ROVENA" build "$EXAMPLES/januari-2011.json" --db $disk/db > /dev/null 2>&1
            free=$(df -k --output=avail $disk | tail -1)
            dd if=/dev/zero of=$disk/filler bs=1k count=$((free - 800)) 2> /dev/null
            before=$(du -k -s $disk/db | cut -f1)
            status=0; "$ROVENA" build $1/big.json --db $disk/db > /dev/null 2> $1/err || status=$?
            echo "status $status"
            echo "files $(ls $disk/db | tr '
' ' ')"
            echo "grown $(( $(du -k -s $disk/db | cut -f1) - before ))"
            echo "returns $(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from Aangiften").fetchone()[0])' $disk/db/Aangiften.nx1)"
        """
        run = subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", self.folder], capture_output=True,
                             text=True, env=dict(self.env, ROVENA=ROVENA, EXAMPLES=EXAMPLES), timeout=300)
        if run.returncode == 77 or "unshare:" in run.stderr:
            self.skipTest("cannot mount a small tmpfs here: " + run.stderr.strip())
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.folder, "err"), encoding="utf-8") as f:
            self.assertIn("database or disk is full; nothing was stored", f.read())
        self.assertEqual(run.stdout.split("\n")[:4], [
            "status 1",
            "files Aangiften.nx1 Collectieven.nx1 Nominatieven.nx1 Werknemers.nx1 ",
            "grown 0",
            "returns 1",
        ])


if __name__ == "__main__":
    unittest.main()
