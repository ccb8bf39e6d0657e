// The shared text helpers: number format, half-even rounding, text conversions and
// CSV fields.

#include "logic/TextHelpers.h"

#include <QLocale>
#include <QtTest>
#include <limits>

// Tests the shared text helpers under a fixed default locale, so the expected separators do not
// depend on the machine that runs them.
class TestTextHelpers : public QObject {
  Q_OBJECT

 private slots:
  // US English makes the group separator a comma and the decimal separator a point in every
  // expected text below.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // The rows agree with a single rounding at whichever comes first, the precision-th significant
  // digit or the digits-th decimal, followed by zeros up to digits decimals. For example, 123.456
  // with 4 and 3 rounds to 123.5 and is padded to 123.500.
  void formatNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("groups and four decimals") << 1884.77050781 << 15 << 4 << "1,884.7705";
    QTest::newRow("no decimals") << 1234.6 << 5 << 0 << "1,235";
    QTest::newRow("rounds up at the decimal") << 14.499 << 5 << 1 << "14.5";
    QTest::newRow("negative padded") << -10.0 << 4 << 1 << "-10.0";
    QTest::newRow("significant digits before decimals") << 123.456 << 4 << 3 << "123.500";
    // Rounding twice would turn 0.1449 into 0.145 and then 0.15; rounding once at the second
    // decimal gives 0.14.
    QTest::newRow("one rounding only") << 0.1449 << 3 << 2 << "0.14";
    // Rounding may add an integer digit: 9.9996 with two decimals becomes 10.00.
    QTest::newRow("carry into a new digit") << 9.9996 << 4 << 2 << "10.00";
    QTest::newRow("millions grouped") << -1234567.0 << 7 << 0 << "-1,234,567";
    // A negative value that rounds to zero is shown without a minus sign.
    QTest::newRow("negative rounded to zero has no sign") << -0.0004 << 5 << 2 << "0.00";
    QTest::newRow("zero") << 0.0 << 5 << 1 << "0.0";
    // When the integer part has more digits than precision, the text turns scientific with
    // precision significant digits. For example, 123456 with 4 becomes 1.235E5, with the exponent
    // written without sign or padding.
    QTest::newRow("integer part too long: scientific") << 123456.0 << 4 << 1 << "1.235E5";
    // The length is checked after rounding: 99999.7 rounds to 100000, six digits against a
    // precision of 5, so it becomes 1.0000E5.
    QTest::newRow("rounding makes it too long") << 99999.7 << 5 << 0 << "1.0000E5";
    QTest::newRow("negative scientific") << -2.5e12 << 3 << 2 << "-2.50E12";
  }
  void formatNumber() {
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(value, precision, digits), text);
  }

  // The default locale is restored before the comparisons, because a failing QCOMPARE returns at
  // once and would otherwise leave German in place for the later slots.
  void formatNumberUsesTheLocalesSeparators() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString grouped = FormatNumber(1884.77050781, 15, 4);
    const QString scientific = FormatNumber(123456.0, 4, 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(grouped, QStringLiteral("1.884,7705"));
    // The scientific form uses the locale's decimal comma too.
    QCOMPARE(scientific, QStringLiteral("1,235E5"));
  }

  // Exact halves go to the even integer on both sides of zero; values just off the half round to
  // the nearest integer as usual.
  void roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");
    QTest::newRow("half down to even") << 2.5 << qint64(2);
    QTest::newRow("half up to even") << 3.5 << qint64(4);
    QTest::newRow("negative half") << -2.5 << qint64(-2);
    QTest::newRow("negative odd half") << -3.5 << qint64(-4);
    QTest::newRow("below half") << 2.4999 << qint64(2);
    QTest::newRow("above half") << -2.5001 << qint64(-3);
  }
  void roundHalfEven() {
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
  }

  // ToBinaryText(width, value) writes the lowest width bits, most significant first. For example,
  // 0x1A5 with width 8 keeps 0xA5, giving 10100101, and drops bit 8. A width of 0 gives an empty
  // text.
  void toBinaryText() {
    QCOMPARE(ToBinaryText(8, 0x1A5), QStringLiteral("10100101"));
    QCOMPARE(ToBinaryText(64, quint64(1) << 63), QStringLiteral("1") + QString(63, '0'));
    QCOMPARE(ToBinaryText(0, 5), QString());
  }

  // Leading and trailing tabs, CR, LF and NUL characters are removed along with blanks, and inner
  // blanks go too, so a padded QD 12 A becomes QD12A.
  void stripSpaces() {
    QCOMPARE(StripSpaces(QStringLiteral("\t QD 12 A\r\n")), QStringLiteral("QD12A"));
    QCOMPARE(StripSpaces(QString::fromLatin1("AB\0\0", 4)), QStringLiteral("AB"));
    // Inside, only blanks go.
    QCOMPARE(StripSpaces(QStringLiteral("A\tB")), QStringLiteral("A\tB"));
  }

  // HexText reads hexadecimal only after a 0x or 0X prefix, with digits in either case, and
  // decimal with an optional minus otherwise. Blanks around the number are allowed. Hex digits
  // without the prefix, a bare prefix or a sign after it give no value.
  void hexText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    QTest::newRow("hexadecimal") << "0x1F" << true << qint64(31);
    QTest::newRow("upper-case prefix") << "0X1f" << true << qint64(31);
    QTest::newRow("decimal") << "31" << true << qint64(31);
    QTest::newRow("negative decimal") << "-5" << true << qint64(-5);
    QTest::newRow("blanks around") << " 0x10 " << true << qint64(16);
    QTest::newRow("prefix only") << "0x" << false << qint64(0);
    QTest::newRow("not hexadecimal") << "0xG1" << false << qint64(0);
    QTest::newRow("sign after the prefix") << "0x-1" << false << qint64(0);
    QTest::newRow("hexadecimal without prefix") << "1F" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
  }
  void hexText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    const std::optional<qint64> parsed = HexText(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) QCOMPARE(*parsed, value);
  }

  // Texts that reach an encoder's registers: nothing but digits after the blanks.
  void strictNumberText_data() {
    // The value is unsigned 64-bit. Any sign, inner blank, decimal point or non-ASCII digit is
    // refused.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint64>("value");
    QTest::newRow("decimal") << "16" << true << quint64(16);
    QTest::newRow("hexadecimal") << "0x10" << true << quint64(16);
    QTest::newRow("blanks and a tab around") << " \t0xC6 " << true << quint64(0xC6);
    QTest::newRow("32-bit maximum") << "4294967295" << true << quint64(4294967295u);
    QTest::newRow("64-bit maximum") << "0xFFFFFFFFFFFFFFFF" << true << ~quint64(0);
    // This is one more than the 64-bit maximum, and it gives no value instead of wrapping.
    QTest::newRow("beyond 64 bits") << "18446744073709551616" << false << quint64(0);
    QTest::newRow("trailing letter") << "12a" << false << quint64(0);
    QTest::newRow("letters") << "abc" << false << quint64(0);
    QTest::newRow("sign") << "-5" << false << quint64(0);
    QTest::newRow("plus sign") << "+5" << false << quint64(0);
    QTest::newRow("blank inside") << "1 2" << false << quint64(0);
    QTest::newRow("prefix only") << "0x" << false << quint64(0);
    QTest::newRow("blank after the prefix") << "0x 10" << false << quint64(0);
    QTest::newRow("hexadecimal without prefix") << "1F" << false << quint64(0);
    QTest::newRow("decimal point") << "1.5" << false << quint64(0);
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << false << quint64(0);
    QTest::newRow("empty") << "" << false << quint64(0);
  }
  void strictNumberText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint64, value);
    // Comparing whole optionals also fails when a value comes back where none is expected.
    QCOMPARE(StrictNumberText(text), valid ? std::optional<quint64>(value) : std::nullopt);
  }

  // The same rule with a minus sign allowed right before the number.
  void strictIntegerText_data() {
    // The minus must sit directly before the number, hex prefix included. Only one minus is
    // allowed, and a plus sign is refused.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    QTest::newRow("negative") << " -128 " << true << qint64(-128);
    QTest::newRow("negative hexadecimal") << "-0x10" << true << qint64(-16);
    QTest::newRow("positive") << "300" << true << qint64(300);
    // The minimum is accepted although its magnitude is one past the positive maximum; the next
    // two rows refuse values one beyond it on either side.
    QTest::newRow("64-bit minimum") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("beyond the minimum") << "-9223372036854775809" << false << qint64(0);
    QTest::newRow("beyond the maximum") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("blank after the sign") << "- 5" << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("two signs") << "--5" << false << qint64(0);
    QTest::newRow("plus sign") << "+5" << false << qint64(0);
  }
  void strictIntegerText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    QCOMPARE(StrictIntegerText(text), valid ? std::optional<qint64>(value) : std::nullopt);
  }

  // SplitFields keeps empty fields for a separator such as ';', keeps a quoted separator inside
  // its field along with the quotes, and cuts fields to 255 characters.
  void splitFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("empty fields kept") << "a;;b;" << QChar(';') << QStringList{"a", "", "b", ""};
    QTest::newRow("quoted separator") << "\"x;y\";z" << QChar(';') << QStringList{"\"x;y\"", "z"};
    // With a blank separator, a run of blanks splits only once, yet a trailing separator still
    // adds an empty last field.
    QTest::newRow("blank separator drops empty fields")
        << "1  2 3" << QChar(' ') << QStringList{"1", "2", "3"};
    QTest::newRow("last field always added") << "1 " << QChar(' ') << QStringList{"1", ""};
    QTest::newRow("long field cut") << QString(300, 'a') + ";b" << QChar(';')
                                    << QStringList{QString(255, 'a'), "b"};
  }
  void splitFields() {
    QFETCH(QString, line);
    QFETCH(QChar, separator);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitFields(line, separator), fields);
  }

  // Every comma becomes a point, and the ';' separators stay as they are.
  void commaToPoint() { QCOMPARE(CommaToPoint(QStringLiteral("1,5;2,25")), QStringLiteral("1.5;2.25")); }

  // WithCsvExtension replaces only the file name's last extension with .csv, or appends .csv when
  // there is none; dots in folder names do not count.
  void withCsvExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("other extension") << "/tmp/banks.txt"
                                     << "/tmp/banks.csv";
    QTest::newRow("no extension") << "/tmp/banks"
                                  << "/tmp/banks.csv";
    QTest::newRow("dot in a folder only") << "/tmp/v1.2/banks"
                                          << "/tmp/v1.2/banks.csv";
    QTest::newRow("last extension only") << "banks.2024.dat"
                                         << "banks.2024.csv";
  }
  void withCsvExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(WithCsvExtension(chosen), written);
  }
};

// The slots run without an application object.
QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
