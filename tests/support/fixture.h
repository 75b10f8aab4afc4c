#pragma once

#include "common/scripteddialogs.h"
#include "data/dm1frm.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

// A fresh program folder for one test: a new database with the reference content, no
// settings file, an empty backup folder, scripted dialogs, a fixed clock and operator.
class Fixture
{
public:
    explicit Fixture(bool openDatabase = true);
    ~Fixture();

    QString base() const { return m_dir.path(); }
    // The test's database: the SQLite file in the folder, or a new database on the test
    // server when HYJF_TEST_ENGINE is PostgreSQL.
    const DatabaseLocation &location() const { return m_location; }
    static bool onServer();
    // The test server's connection string without a database name.
    static QString serverConninfo();
    // A new empty database on the test server, dropped by dropServerDatabase.
    static DatabaseLocation createServerDatabase();
    static void dropServerDatabase(const DatabaseLocation &location);
    // The test server's maintenance database as the one role that must give a password
    // (right: "right"), with the given password.
    static QString passwordConninfo(const QString &password);
    QString file(const QString &relative) const;
    // Runs a statement on the open database (a test's own setup or check). Throws DbError.
    void exec(const QString &statement, const QVariantList &values = {});
    // Makes every insert into the table fail with the message as the engine's own text (a
    // trigger: SQLite's raise, a PL/pgSQL function on the server), until allowInserts. For
    // tests of what a failed save leaves behind.
    void refuseInserts(const QString &table, const QString &message);
    void allowInserts(const QString &table);
    // On the server: an insert into the table ends the inserting connection from the server's
    // side, in the middle of its statement, as a server going away does.
    void endConnectionOnInsert(const QString &table);
    // What the operator reads when a number field was given text: the field's label on a
    // file; a server refuses the text before it looks at the column, so it names the text.
    static QString notANumberText(const QString &label, const QString &typed);
    QVariant scalar(const QString &statement, const QVariantList &values = {});
    int count(const QString &table, const QString &where = {}, const QVariantList &values = {});
    void writeIni(const QByteArray &bytes);

    ScriptedDialogs dialogs;
    TDM1 dm;

    static QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 14), QTime(10, 30, 15)); }

private:
    QTemporaryDir m_dir;
    DatabaseLocation m_location;
};
