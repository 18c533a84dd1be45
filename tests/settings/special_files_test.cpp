// The settings file's name taken by something other than a plain file.
#include "core/app_error.h"
#include "settings/settings_file.h"
#include "settings_files.h"
#include "support/special_files.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// On other systems than Unix the class has no slots, so it builds there but tests nothing.
class SettingsSpecialNamesTest : public QObject
{
    Q_OBJECT
#ifdef Q_OS_UNIX
private slots:
    void init()
    {
        m_oldCwd = QDir::currentPath();
        // Each row gets a fresh directory. The optional allows it to be created here and destroyed
        // in cleanup() rather than living as long as the test object.
        m_dir.emplace();
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    void cleanup()
    {
        // The working directory is changed back first, because reset() deletes the directory the
        // test was working in.
        QDir::setCurrent(m_oldCwd);
        m_dir.reset();
    }

    // A link to a file is read and saved through; anything else is refused.
    void nameThatIsNotAFile_data()
    {
        addSpecialNameRows();
    }
    void nameThatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString shown = QDir::toNativeSeparators(settingsPath());
        SettingsRecord old;
        // The step differs from the 9 saved later, so a read shows which of the two records is in
        // the file.
        old.StepPixels = 7;
        {
            QFile target(QStringLiteral("kept/real.dat"));
            QVERIFY(QDir().mkdir(QStringLiteral("kept")));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write(old.encode());
        }
        QVERIFY(makeSpecialName(kind, settingsPath(), QStringLiteral("kept/real.dat")));
        // The kind of the name and the directory listing are taken before any access, so the
        // checks below can show that nothing was replaced or added.
        const mode_t before = nameKind(settingsPath());
        const QStringList entries = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        SettingsRecord saved;
        saved.StepPixels = 9;
        // An empty reason marks the rows where the name must work; elsewhere it is the end of the
        // expected message.
        if (reason.isEmpty()) {
            QCOMPARE(readSettingsRecord()->StepPixels, 7);
            writeSettingsRecord(saved);
            // The name must still be a link after saving. Moving a new file over the name would
            // destroy the link and leave the target with the old record.
            QCOMPARE(nameKind(settingsPath()), mode_t(S_IFLNK));
            QCOMPARE(readSettingsRecord()->StepPixels, 9);
            QFile target(QStringLiteral("kept/real.dat"));
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), saved.encode());
        } else {
            // Never waits for a writer or a device, never replaces the name.
            try {
                // The call has to throw. If it returns, QFAIL on the next line records the failure
                // and leaves the test.
                readSettingsRecord();
                QFAIL("read");
            } catch (const AppError &e) {
                QCOMPARE(e.text(), QString("Cannot open file \"%1\". %2").arg(shown, reason));
            }
            try {
                writeSettingsRecord(saved);
                QFAIL("saved");
            } catch (const AppError &e) {
                QCOMPARE(e.text(), QString("Cannot create file \"%1\". %2").arg(shown, reason));
            }
            QCOMPARE(nameKind(settingsPath()), before);
        }
        // Neither the working directory nor the target's directory may keep a temporary file.
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
        QCOMPARE(QDir(QStringLiteral("kept")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"real.dat"});
    }

    void linkToNothingGetsItsFile()
    {
        QVERIFY(QFile::link(QStringLiteral("elsewhere.dat"), settingsPath()));
        // A link whose target does not exist counts as no settings yet: the reader returns nothing
        // instead of throwing, and the save then creates the target through the link.
        QVERIFY(!readSettingsRecord());
        SettingsRecord saved;
        saved.StepPixels = 5;
        writeSettingsRecord(saved);
        QCOMPARE(nameKind(settingsPath()), mode_t(S_IFLNK));
        QCOMPARE(readSettingsRecord()->StepPixels, 5);
    }

private:
    QString m_oldCwd;
    std::optional<QTemporaryDir> m_dir;
#endif
};

ORTAVIX_TEST(SettingsSpecialNamesTest)
#include "special_files_test.moc"
