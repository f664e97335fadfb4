"""Rovena from Python, as a payroll program fills and sends a return through
Dispatch("Rovena.RovenaXtd"): two months with a correction of the first,
the store operations, and the errors a client sees.

Run by ctest with librovena.so registered in $AUTOMATION_REGISTRY and
$AUTOMATION_LIBRARY naming libautomation.so."""

import datetime
import decimal
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from automation import AutomationError, Dispatch, free_unused_libraries

E_UNEXPECTED = -2147418113  # 0x8000FFFF as a signed 32-bit number
# The project's own schema of the message, and the shared folder's where present.
SCHEMAS = [path for path in (
    os.path.join(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."), "return_message", "loonaangifte.xsd"),
    os.path.join(os.environ.get("TAVINOR_SHARED_DIR", ""), "loonaangifte-2011.xsd")) if os.path.exists(path)]
LHNR = "123456789L01"


def first_day(periode):
    return datetime.date(2011, periode, 1)


def last_day(periode):
    return datetime.date(2011, periode + 1, 1) - datetime.timedelta(days=1)


def add_collectief(aangifte, periode, te_betalen):
    c = aangifte.AddCollectief()
    c.PeriodeID = periode
    c.DatAanvTv, c.DatEindTv = first_day(periode), last_day(periode)
    c.TotLnLbPh, c.TotLnSV, c.IngLbPh = 2800, 2800, 700
    c.TotTeBet = te_betalen
    return c


def add_werknemer(aangifte, sofinr):
    w = aangifte.AddWerknemer()
    w.sofinr = sofinr
    w.NumIV, w.PersNr, w.SignNm, w.Gesl = 1, "1", "Berg", 1
    w.DatAanv = datetime.date(2010, 1, 1)
    w.SrtIV, w.CdAard, w.CDBepTd, w.LbTab, w.CdZvw = 15, 1, "F", "010", "K"
    return w


def add_periode(werknemer, periode, loon):
    n = werknemer.AddNominatief()
    n.PeriodeID = periode
    n.DatAanvTv, n.DatEindTv = first_day(periode), last_day(periode)
    n.LnLbPh = decimal.Decimal(loon)
    n.AantSV = 21
    return n


def new_return(periode):
    aangifte = Dispatch("Rovena.RovenaXtd")
    aangifte.LhNr, aangifte.NmIp, aangifte.PeriodeID = LHNR, "Bakkerij De Korenschoof", periode
    return aangifte


class RovenaFromPython(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rovena-python-")
        self.previous = os.getcwd()
        os.chdir(self.folder)  # the store is the current directory
        os.environ["TAVINOR_CRASH_DIR"] = os.path.join(self.folder, "crash")

    def tearDown(self):
        os.chdir(self.previous)
        shutil.rmtree(self.folder)

    def assertValidMessage(self, xml):
        if shutil.which("xmllint") is None:
            return  # the schema check needs xmllint
        path = os.path.join(self.folder, "message.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(xml)
        for schema in SCHEMAS:
            check = subprocess.run(["xmllint", "--noout", "--schema", schema, path],
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, schema + ": " + check.stderr)

    def test_two_months_with_a_correction_of_the_first(self):
        januari = new_return(1)
        add_collectief(januari, 1, 1000)
        add_periode(add_werknemer(januari, "111222333"), 1, "2000.10")
        xml = januari.Xml
        self.assertIn("<IdBer>123456789/1</IdBer>", xml)
        self.assertNotIn("TijdvakCorrectie", xml)
        self.assertEqual((januari.TotaalGeneraal, januari.Correcties), (1000, ""))
        self.assertTrue(januari.BerichtIsVerzonden(januari.BerichtID))
        del januari

        februari = new_return(2)
        add_collectief(februari, 1, 1250)  # January's total changed after it was sent
        add_collectief(februari, 2, 900)
        w = add_werknemer(februari, "111222333")
        add_periode(w, 1, "2100.00")
        add_periode(w, 2, "2000.10")
        xml = februari.Xml
        self.assertValidMessage(xml)
        self.assertIn("<IdBer>123456789/2</IdBer>", xml)
        self.assertEqual(xml.count("<TijdvakCorrectie>"), 1)
        self.assertRegex(xml, r"<SaldoCorrectiesVoorgaandTijdvak>\s*<DatAanvTv>2011-01-01</DatAanvTv>"
                              r"\s*<DatEindTv>2011-01-31</DatEindTv>\s*<Saldo>250</Saldo>")
        self.assertIn("<TotGen>1150</TotGen>", xml)
        self.assertEqual(februari.TotaalGeneraal, 1150)
        self.assertEqual(februari.Correcties, "01-01-2011 t/m 31-01-2011 \u20ac 250\r\n")
        corrected = xml[xml.index("<TijdvakCorrectie>"):]
        self.assertIn("<LnLbPh>2100.00</LnLbPh>", corrected)

    def test_each_read_stores_anew_and_clearing_forgets_the_ids(self):
        aangifte = new_return(1)
        add_collectief(aangifte, 1, 1000)
        self.assertNotEqual(aangifte.Xml, "")
        first = aangifte.BerichtID
        self.assertNotEqual(aangifte.Xml, "")
        second = aangifte.BerichtID
        self.assertNotEqual(first, second)
        self.assertEqual(aangifte.VolgNr, 0)
        self.assertTrue(aangifte.BerichtIsVerzonden(first))
        self.assertFalse(aangifte.BerichtIsVerzonden(second + 1))
        aangifte.ClearDB()
        self.assertEqual(aangifte.BerichtID, second)
        self.assertFalse(aangifte.BerichtIsVerzonden(first))

    def test_members_follow_their_rules(self):
        aangifte = new_return(1)
        w = aangifte.AddWerknemer()
        w.CDBepTd = "AB"
        self.assertEqual(w.CDBepTd, "A")
        w.CdZvw = ""
        self.assertEqual(w.CdZvw, "\x00")
        self.assertEqual(w.CdRdnGnBijt, 0)
        w.CdRdnGnBijt = 7
        self.assertEqual(w.CdRdnGnBijt, 7)
        w.IndZw = 5
        self.assertIs(w.IndZw, True)
        w.sofinr = "\t123456"
        self.assertEqual(w.sofinr, "123456")
        n = w.AddNominatief()
        n.LnLbPh = "2000.10"
        self.assertEqual(n.LnLbPh, decimal.Decimal("2000.1"))
        aangifte.lhnr = "\x07" + LHNR  # names without regard to case; indexed text cleaned
        self.assertEqual(aangifte.LhNr, LHNR)

    def test_errors_carry_description_and_program_id(self):
        w = new_return(1).AddWerknemer()
        with self.assertRaises(AutomationError) as caught:
            w.sofinr = "12345"
        self.assertEqual((caught.exception.description, caught.exception.source, caught.exception.scode),
                         ("Sofinummer is ongeldig", "Rovena.LAWerknemer", E_UNEXPECTED))
        self.assertEqual(w.sofinr, "12345")  # the value stays stored

        los = Dispatch("Rovena.LAWerknemer")
        with self.assertRaises(AutomationError) as caught:
            los.CAO = 1
        self.assertEqual(caught.exception.source, "Rovena.LAWerknemer")
        self.assertIn("AddWerknemer", caught.exception.description)

        eigen = Dispatch("Rovena.LACollectief")
        eigen.TotTeBet = 5
        self.assertEqual(eigen.TotTeBet, 5)

        # An amount the store would not read back as it is, is refused and
        # the earlier amount stays.
        n = add_periode(add_werknemer(new_return(1), "111222333"), 1, "999999999999.9999")
        for amount in ("1000000000000.0001", "922337203685477.5807"):
            with self.assertRaises(AutomationError) as caught:
                n.LnLbPh = decimal.Decimal(amount)
            self.assertIn("kan niet exact worden bewaard", caught.exception.description)
        self.assertEqual(n.LnLbPh, decimal.Decimal("999999999999.9999"))
        n.LnLbPh = decimal.Decimal("922337203685477")

    def test_a_failed_build_gives_an_empty_text_and_a_crash_report(self):
        aangifte = new_return(2)
        add_collectief(aangifte, 1, 1000)  # never sent: no stored version to correct
        add_collectief(aangifte, 2, 900)
        self.assertEqual(aangifte.Xml, "")
        self.assertEqual(aangifte.BerichtID, 0)
        reports = os.listdir(os.path.join(self.folder, "crash"))
        self.assertEqual(len(reports), 1)
        with open(os.path.join(self.folder, "crash", reports[0]), encoding="utf-8") as f:
            self.assertIn("Collectieven van periode 1 niet gevonden.", f.read())

    def test_children_keep_the_return_and_the_library_unloads_after_the_last(self):
        aangifte = new_return(1)
        periode = aangifte.AddWerknemer().AddNominatief()
        del aangifte  # the period still holds its employee and the return
        periode.LnSV = decimal.Decimal("12.34")
        self.assertEqual(periode.LnSV, decimal.Decimal("12.34"))
        del periode
        free_unused_libraries()
        with open("/proc/self/maps", encoding="utf-8") as maps:
            self.assertNotIn("librovena.so", maps.read())

    def test_a_store_that_cannot_be_opened_fails_the_creation(self):
        with open("Aangiften.nx1", "wb") as f:
            f.write(b"SQLite format 3 maar niet echt" + b"\x01" * 200)
        with self.assertRaises(AutomationError) as caught:
            Dispatch("Rovena.RovenaXtd")
        self.assertEqual(caught.exception.source, "Rovena.RovenaXtd")
        self.assertIn("Aangiften", caught.exception.description)


if __name__ == "__main__":
    unittest.main()
