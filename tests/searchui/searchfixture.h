// Test support for the search window: temporary trees and a window driven like a user does.
#pragma once

#include "search/findfile.h"
#include "searchui/searchform.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/time.h>

// A temporary tree; paths are relative to its root. Made in memory where the system offers
// it: trees of thousands of folders are slow to make and remove on a disk.
class TempTree {
public:
    // `inMemory` false: in the temporary folder (for trees the folder tree must reach).
    explicit TempTree(bool inMemory = true) : dir_(templatePath(inMemory)) {}
    static QString templatePath(bool inMemory) {
        return inMemory && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/xz-search-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/xz-search-XXXXXX");
    }
    QString root() const { return dir_.path(); }
    QString file(const QString &name, qint64 size = 0) const {
        const QString full = dir_.filePath(name);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << full.toStdString();
        if (size > 0)
            f.resize(size);
        return full;
    }
    QString folder(const QString &name) const {
        QDir(dir_.path()).mkpath(name);
        return dir_.filePath(name);
    }
    void setModified(const QString &name, const QDateTime &time) const {
        const qint64 secs = time.toSecsSinceEpoch();
        struct timeval times[2] = {{secs, 0}, {secs, 0}};
        utimes(QFile::encodeName(dir_.filePath(name)).constData(), times);
    }

private:
    QTemporaryDir dir_;
};

// A search window as the main window makes it, with balloons and errors captured.
struct SearchWindow {
    QPointer<Tkezsearchform> form = new Tkezsearchform;
    QStringList balloons;
    QStringList errors;

    SearchWindow() {
        form->setMessageSink([this](const QString &text, int) { balloons.append(text); });
        form->setErrorReporter([this](const QString &text) { errors.append(text); });
        form->show();
    }
    ~SearchWindow() { delete form.data(); }

    template <typename T> T *child(const char *name) const {
        T *widget = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void setText(const char *name, const QString &text) const {
        child<QLineEdit>(name)->setText(text);
    }
    void setNames(const QString &text) const { child<QComboBox>("kezfilename")->setEditText(text); }
    void setPath(const QString &text) const { setText("kezpath", text); }
    void setThreaded(bool threaded) const { child<QCheckBox>("kezThreaded")->setChecked(threaded); }
    // Presses 搜索 and waits until the search has finished.
    bool search(int timeoutMs = 10000) const {
        QTest::mouseClick(child<QPushButton>("kezFindButton"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return !form->engine().Busy(); }, timeoutMs);
    }
    SearchResultModel *model() const { return form->resultList()->model(); }
    // The hits' paths relative to `root`, sorted.
    QStringList hits(const QString &root) const {
        QStringList paths;
        for (int row = 0; row < model()->itemCount(); ++row)
            paths.append(QFile::decodeName(model()->pathAt(row)).mid(root.size() + 1));
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};
