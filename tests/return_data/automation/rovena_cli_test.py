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
SCHEMA = os.path.join(os.environ.get("TAVINOR_SHARED_DIR", ""), "loonaangifte-2011.xsd")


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
        if os.path.exists(SCHEMA) and shutil.which("xmllint"):
            check = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, "-"], input=plain.stdout,
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stderr)

    def test_bad_input_names_the_field_and_stores_nothing(self):
        def with_change(change):
            document = example("januari-2011.json")
            change(document)
            return document

        cases = [
            ("unknown member", lambda d: d["werknemers"][0].update(Foo=1),
             "werknemers[0].Foo: no such member"),
            ("short sofi number", lambda d: d["werknemers"][1].update(sofinr="12345"),
             "werknemers[1].sofinr: Sofinummer is ongeldig"),
            ("impossible date", lambda d: d["collectieven"][0].update(DatAanvTv="2011-02-30"),
             "collectieven[0].DatAanvTv: "),
            ("fraction for whole euros", lambda d: d["collectieven"][0].update(TotTeBet=10.5),
             "collectieven[0].TotTeBet: takes whole numbers"),
            ("five decimals", lambda d: d["werknemers"][0]["nominatieven"][0].update(LnLbPh=1.00001),
             "werknemers[0].nominatieven[0].LnLbPh: 1.00001 has more than four decimals"),
            ("a list where a value belongs", lambda d: d.update(NmIp=["x"]),
             "NmIp: expected a value, not a list"),
            ("werknemers not a list", lambda d: d.update(werknemers={}),
             "werknemers: expected a list, not an object"),
            ("a method as a property", lambda d: d.update(ClearDB=1),
             "ClearDB: is not a property that can be set"),
            ("same member twice", lambda d: d["werknemers"][0].update(SOFINR="111222333"),
             "werknemers[0].SOFINR: given twice"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                run = self.rovena("build", "--db", self.db, document=with_change(change))
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertIn("rovena: " + message, run.stderr)
                self.assertEqual(run.stdout, "")
        self.assertEqual(self.stored_returns(), 0)

        broken = subprocess.run([ROVENA, "build", "--db", self.db], input='{"LhNr": "1",\n "x" 2}',
                                capture_output=True, text=True, env=self.env, timeout=60)
        self.assertEqual(broken.returncode, 1)
        self.assertIn("rovena: standard input, line 2, column 6: expected ':'", broken.stderr)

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
        self.assertEqual(self.rovena("clear", "--db", self.db).returncode, 0)
        self.assertEqual(self.stored_returns(), 0)

        nowhere = self.rovena("clear", "--db", os.path.join(self.folder, "nowhere"))
        self.assertEqual(nowhere.returncode, 1)
        self.assertIn("does not exist", nowhere.stderr)
        self.assertEqual(self.rovena("sent", "twelve", "--db", self.db).returncode, 1)
        self.assertEqual(self.rovena("frobnicate").returncode, 2)
        helped = self.rovena("--help")
        self.assertEqual(helped.returncode, 0)
        self.assertIn('"nominatieven"', helped.stdout)


if __name__ == "__main__":
    unittest.main()
