/*
 * Has Python's zipfile write one archive of four members, each packed by a different method, and
 * checks that the reader returns the stored and deflated ones and refuses the bzip2 and LZMA ones
 * by name.
 */
#include "platform/ZipReader.h"
#include "tests/support/PythonReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A member of a method this reader cannot inflate is refused, not handed out still
// compressed as if it were the member's data; the other members read as before.
TEST(ZipReader, OnlyStoredAndDeflatedMembersAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("parts.zip"));
    QString error;
    const QString script = QStringLiteral("import json,sys,zipfile\n"
                                          "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                                          "    z.writestr('bz.xml','<a/>',compress_type=zipfile.ZIP_BZIP2)\n"
                                          "    z.writestr('lz.xml','<a/>',compress_type=zipfile.ZIP_LZMA)\n"
                                          "    z.writestr('st.xml','<s/>',compress_type=zipfile.ZIP_STORED)\n"
                                          "    z.writestr('df.xml','<d/>',compress_type=zipfile.ZIP_DEFLATED)\n"
                                          "print(json.dumps({}))\n");
    ASSERT_FALSE(RunPythonJson(script, {path}, &error).isNull()) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform::ZipReader zip(file.readAll());
    // The archive as a whole must open even though two of its members cannot be read; refusal
    // comes member by member.
    ASSERT_TRUE(zip.isOpen());
    const struct
    {
        const char *name;
        QByteArray data; // empty: refused
    } cases[] = {{"bz.xml", {}}, {"lz.xml", {}}, {"st.xml", "<s/>"}, {"df.xml", "<d/>"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out;
        // Empty data stands for a refusal, so a readable member with no content cannot be added to
        // this table.
        EXPECT_EQ(zip.read(QLatin1String(c.name), &out), !c.data.isEmpty()) << zip.errorString().toStdString();
        // Compared for refused members too, where it demands that the output is left empty.
        EXPECT_EQ(out, c.data);
        if (c.data.isEmpty()) {
            EXPECT_EQ(zip.errorString(), QStringLiteral("部件 %1 的压缩方式无法读取").arg(QLatin1String(c.name)));
        }
    }
}

} // namespace
