#include "app/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::u16string Path(const QString& text)
{
    return text.toStdU16String();
}

TEST(FileUtil, CreateDirectoryPathMakesMissingLevels)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CFileUtil util;
    // An existing folder.
    EXPECT_EQ(util.CreateDirectoryPath(Path(root.path()).c_str()), 1);
    // Two levels below it, with backslashes and a trailing separator.
    const QString deep = root.path() + "/a\\b/";
    EXPECT_EQ(util.CreateDirectoryPath(Path(deep).c_str()), 1);
    EXPECT_TRUE(QDir(root.path() + "/a/b").exists());
    // Below a file: cannot be made.
    QFile file(root.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(util.CreateDirectoryPath(Path(root.path() + "/file/sub").c_str()), 0);
    EXPECT_EQ(util.CreateDirectoryPath(u""), 0);
}

TEST(FileUtil, FilterListBecomesQtFilter)
{
    EXPECT_EQ(CFileUtil::ConvertFilter(u"Config File(*.dat)\0*.dat\0\0"), "Config File(*.dat)");
    EXPECT_EQ(CFileUtil::ConvertFilter(u"Images\0*.bmp;*.jpg\0All\0*.*\0\0"), "Images (*.bmp *.jpg);;All (*.*)");
    EXPECT_EQ(CFileUtil::ConvertFilter(nullptr), "");
}

}  // namespace
