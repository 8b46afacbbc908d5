// The reports for scripts: the options, the printed mail body and the JSON object.
#include "Report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each case is run through an argv built as main receives it. Two flags given together are an
// error, a repeated flag is accepted, and options the utility doesn't know, including "--PRINT" in
// upper case, are passed over and ask for no report.
TEST(ReportArguments, TheUtilitysOwnOptions) {
  struct Case {
    std::vector<const char*> Args;
    TReportKind Kind;
    bool Error;
  } Cases[] = {
      {{}, TReportKind::None, false},
      {{"--print"}, TReportKind::Print, false},
      {{"--json"}, TReportKind::Json, false},
      {{"-platform", "xcb", "--json"}, TReportKind::Json, false},  // the toolkit's options stay its own
      {{"--json", "--json"}, TReportKind::Json, false},
      {{"--print", "--json"}, TReportKind::None, true},
      {{"--PRINT"}, TReportKind::None, false},
  };
  for (const Case& C : Cases) {
    // The first entry takes the program name's place, so the case's own arguments follow it from
    // index 1.
    std::vector<char*> Argv{const_cast<char*>("Quendrick")};
    std::string Trace;
    for (const char* A : C.Args) {
      Argv.push_back(const_cast<char*>(A));
      Trace += std::string(A) + " ";
    }
    // argv ends with a null pointer, as main's does; the "size - 1" below keeps that entry out of
    // argc.
    Argv.push_back(nullptr);
    // The trace shows the failing case's arguments joined by spaces, since the table gives the
    // cases no names.
    SCOPED_TRACE(Trace);
    const TAppArguments A = ParseAppArguments(int(Argv.size() - 1), Argv.data());
    EXPECT_EQ(A.Error.empty(), !C.Error);
    // The kind is checked only where no error is expected, since an error case promises no
    // particular kind.
    if (!C.Error) {
      EXPECT_EQ(A.Report, C.Kind);
    }
  }
}

TEST(ReportText, TheTwoLinesOfTheMailBody) {
  // Each of the two lines ends with "\n" and the user-name line also ends with a comma. Non-ASCII
  // text comes out as UTF-8, so "ü" is the two bytes C3 BC.
  EXPECT_EQ(PrintReportText(u"alice", u"0A1B2C3D_169552957"), "User Name : alice,\nHDD Sn : 0A1B2C3D_169552957\n");
  EXPECT_EQ(PrintReportText(u"J\u00fcrgen", u"00000000_0"), "User Name : J\xC3\xBCrgen,\nHDD Sn : 00000000_0\n");
}

TEST(ReportText, JsonStrings) {
  struct Case {
    const char16_t* Text;
    const char* Json;
  } Cases[] = {
      {u"", "\"\""},
      {u"plain", "\"plain\""},
      {u"say \"hi\" \\ C:\\", "\"say \\\"hi\\\" \\\\ C:\\\\\""},
      {u"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
      {u"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {u"J\u00fcrgen \u0141\u00f3d\u017a \U0001F600", "\"J\xC3\xBCrgen \xC5\x81\xC3\xB3\x64\xC5\xBA \xF0\x9F\x98\x80\""},
  };
  for (const Case& C : Cases) EXPECT_EQ(JsonString(C.Text), C.Json) << C.Json;
}

// The slots 0 to 6 follow the order of the keys in each volume's object. A slot left unset prints
// as null, text is quoted and integers are not.
TEST(ReportText, JsonObjectWithTheVolumeList) {
  TVolumeProperties V;
  V[0] = TPropertyValue::FromText(u"Local Fixed Disk");
  V[1] = TPropertyValue::FromText(u"/dev/sda2");
  V[2] = TPropertyValue::FromText(u"C:");
  V[3] = TPropertyValue::FromInteger(3);
  // Label stays null: a volume without a label.
  V[5] = TPropertyValue::FromText(u"/");
  V[6] = TPropertyValue::FromInteger(3244600075);
  TVolumeProperties W;  // a volume of which nothing is known
  EXPECT_EQ(JsonReportText(u"alice", u"C164AB0B_-1050367221", {V, W}),
            "{\n"
            "  \"userName\": \"alice\",\n"
            "  \"identifier\": \"C164AB0B_-1050367221\",\n"
            "  \"volumes\": [\n"
            "    {\"Description\": \"Local Fixed Disk\", \"DeviceID\": \"/dev/sda2\", \"DriveLetter\": \"C:\", "
            "\"DriveType\": 3, \"Label\": null, \"Name\": \"/\", \"SerialNumber\": 3244600075},\n"
            "    {\"Description\": null, \"DeviceID\": null, \"DriveLetter\": null, \"DriveType\": null, "
            "\"Label\": null, \"Name\": null, \"SerialNumber\": null}\n"
            "  ]\n"
            "}\n");
  // A serial number handed over as a signed number is given as the unsigned one it is.
  V[6] = TPropertyValue::FromInteger(-1056969216);
  // The value is read as unsigned 32 bits: -1056969216 + 4294967296 = 3237998080.
  EXPECT_NE(JsonReportText(u"a", u"x", {V}).find("\"SerialNumber\": 3237998080}"), std::string::npos);
  // An empty volume list prints as "[]" on the line of its key, and the user name is escaped like
  // any other JSON string.
  EXPECT_EQ(JsonReportText(u"a\"b", u"x", {}), "{\n  \"userName\": \"a\\\"b\",\n  \"identifier\": \"x\",\n  \"volumes\": []\n}\n");
}
