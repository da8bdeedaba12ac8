// Test support of the file-operation windows: a temporary tree, a FileOperations with its own
// trash, waiting for dialogs and job ends, and screenshots of the windows on request.
#pragma once

#include "fileopsui/fileoperations.h"

#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <ostream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

// A temporary folder with helpers working on native byte paths.
class OpsTree {
public:
    QByteArray root() const { return QFile::encodeName(dir_.path()); }
    QByteArray path(const QByteArray &relative) const { return root() + '/' + relative; }
    QByteArray file(const QByteArray &relative, const QByteArray &content) const {
        return writeAt(path(relative), content);
    }
    static QByteArray writeAt(const QByteArray &p, const QByteArray &content) {
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << p.constData();
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
            ::close(fd);
        }
        return p;
    }
    QByteArray folder(const QByteArray &relative) const {
        const QByteArray p = path(relative);
        ::mkdir(p.constData(), 0755);
        return p;
    }
    static QByteArray read(const QByteArray &path) {
        QFile f(QFile::decodeName(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList names(const QByteArray &folder) {
        return QDir(QFile::decodeName(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir dir_;
};

// A tmpfs of `kilobytes` mounted on a fresh folder; mounted() is false where the test may not
// mount (then the test is skipped).
class SmallTmpfs {
public:
    explicit SmallTmpfs(int kilobytes) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_)
            ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QByteArray root() const { return QFile::encodeName(dir_.path()); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// A FileOperations with its own trash folder, recording the job ends and balloon texts.
struct OpsHarness {
    OpsTree trashHome;
    std::unique_ptr<FileOperations> ops;
    std::vector<fileops::JobResult> finished;
    QStringList messages;

    OpsHarness() {
        ops = std::make_unique<FileOperations>(
            nullptr, fileops::TrashBin(trashHome.path("Trash").toStdString(), {}));
        QObject::connect(ops.get(), &FileOperations::jobFinished,
                         [this](const fileops::JobResult &r) { finished.push_back(r); });
        ops->setMessageSink([this](const QString &text, int) { messages << text; });
    }
    // Waits for the end of job `id` and returns its result (a failed result on time-out).
    fileops::JobResult waitEnd(fileops::JobId id, int timeoutMs = 20000) {
        const auto ended = [&] {
            for (const auto &r : finished)
                if (r.id == id)
                    return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(ended, timeoutMs)) << "job " << id << " did not end";
        for (const auto &r : finished)
            if (r.id == id)
                return r;
        return {};
    }
    // Waits for a question dialog other than `answered` (one just answered, still closing).
    // (A deleted one's address may come back for the next dialog, hence the guarded pointer.)
    template <class Dialog> Dialog *waitDialog(QWidget *answered = nullptr, int timeoutMs = 10000) {
        const QPointer<QWidget> previous = answered;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QWidget *dialog = ops->questionDialog();
                return dialog != nullptr && (previous.isNull() || dialog != previous);
            },
            timeoutMs));
        return qobject_cast<Dialog *>(ops->questionDialog());
    }
};

// Saves a picture of `widget` to $XZ_SHOT_DIR/<name>.png when that variable is set (run the
// tests under Xvfb with QT_QPA_PLATFORM=xcb to look at the windows as a user sees them).
inline void shoot(QWidget *widget, const char *name) {
    const QByteArray dir = qgetenv("XZ_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    // Shown and laid out before the picture is taken.
    if (!QTest::qWaitForWindowExposed(widget->window()))
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) +
                        QStringLiteral(".png"));
}
