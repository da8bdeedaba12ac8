// Tkezsearchform: the criteria from the controls, the engine's events and the hand-over of hits.
#include "searchui/searchform.h"

#include "core/kezstr.h"
#include "search/findfile.h"
#include "searchui/searchhitbuffer.h"
#include "searchui/searchresultmodel.h"
#include "searchui/searchresultview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>

#include <chrono>
#include <limits>

namespace {

// The system's millisecond tick count, wrapping at 32 bits.
uint32_t tickCount() {
    using namespace std::chrono;
    // Subtracting two readings gives the right span even across the 32-bit wrap, because the
    // subtraction is unsigned: a start of 4294967000 and a later reading of 704 give 1000 ms.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Index of a size unit box to its multiplier: 0 bytes, 1 KiB, 2 MiB, 3 GiB; any other index counts
// as bytes.
int64_t unitBytes(int unitIndex) {
    switch (unitIndex) {
    case 1:
        return 1024;
    case 2:
        return 1024 * 1024;
    case 3:
        return int64_t(1024) * 1024 * 1024;
    default:
        return 1;
    }
}

// QString::toStdString yields UTF-8, the encoding the engine is given for typed text.
std::string utf8(const QString &text) {
    return text.toStdString();
}

} // namespace

// Wires the engine's callbacks to this window. The folder and hit callbacks run on whichever
// thread raises them, so they only touch the thread-safe hit buffer. In caller's-thread mode they
// also let the window repaint now and then.
void Tkezsearchform::setupEngine() {
    TFindFile &engine = *kezsearchfile_;
    // The list reads size, type and times of the rows it shows; the walk need not stat hits.
    engine.SetHitDetails(false);
    engine.SetOnSearchBegin([this](TFindFile &) { kezsearchfileSearchBegin(); });
    engine.SetOnSearchFinish([this](TFindFile &) { kezsearchfileSearchFinish(); });
    engine.SetOnFolderChange([this](TFindFile &, const std::string &folder, TFolderIgnore &) {
        hitBuffer_->addFolder(folder);
        if (!threadedRun_)
            pumpCallerThread();
    });
    engine.SetOnFileMatch([this](TFindFile &, const TFileDetails &hit) {
        hitBuffer_->addHit(hit.Location, hit.Name, hit.Attributes);
        if (!threadedRun_)
            pumpCallerThread();
    });
    // Work the engine hands to its owner is queued onto this window's thread, so it runs in the
    // event loop rather than on the raising thread.
    engine.SetPostToOwner([this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    });
    engine.SetErrorDisplay(
        [this](const std::string &message) { reportError(QString::fromStdString(message)); });
    // The buffer calls this at most once per batch; the queued call lands in onHitsPosted on the
    // window's thread.
    hitBuffer_->setWake([this] {
        QMetaObject::invokeMethod(this, &Tkezsearchform::onHitsPosted, Qt::QueuedConnection);
    });
}

void Tkezsearchform::FindButtonClick() {
    if (!kezsearchfile_)
        return;
    TFindFile &engine = *kezsearchfile_;
    if (kezpath_->text().isEmpty()) {
        showMessage(QString::fromUtf8(kezstr(KezStr::SearchNoPath)), UserMessage::Warning);
        return;
    }
    // A second click while a search runs is ignored; criteria are not touched mid-search.
    if (engine.Busy())
        return;
    // Threading is set before Execute, and threadedRun_ is read back from the engine, so the
    // callbacks and the finish handler see the mode actually in force.
    engine.SetThreaded(kezThreaded_->isChecked());
    if (!fillCriteria())
        return;
    kezlistviewfind_->model()->clear();
    threadedRun_ = engine.Threaded();
    try {
        engine.Execute();
    } catch (const std::exception &error) {
        reportError(QString::fromStdString(error.what()));
    }
    // In caller's-thread mode Execute returns only after the search, and a close asked for during
    // its nested event processing is carried out here.
    if (closeAfterSearch_) {
        closeAfterSearch_ = false;
        close();
    }
}

bool Tkezsearchform::fillCriteria() {
    TSearchCriteria &criteria = kezsearchfile_->Criteria();
    TFileCriteria &files = criteria.Files();
    // The stars go around the whole text: with several masks only the first gets a leading
    // and the last a trailing one.
    files.SetFileName(
        utf8(QStringLiteral("*") + kezfilename_->currentText() + QStringLiteral("*")));
    files.SetLocation(locationText());
    files.SetSubfolders(kezSubfolders_->isChecked());
    std::vector<std::string> filters;
    const QString filterText = kezFilters_->toPlainText();
    if (!filterText.isEmpty()) {
        QStringList lines = filterText.split(QLatin1Char('\n'));
        // A trailing newline would otherwise add an empty filter: "a\nb\n" gives the filters "a"
        // and "b".
        if (filterText.endsWith(QLatin1Char('\n')))
            lines.removeLast();
        for (const QString &line : lines)
            filters.push_back(utf8(line));
    }
    files.SetFilters(filters);

    // The same phrase and options as xingzhou-find's --phrase, --negate, --whole-word and
    // --case-sensitive; an empty phrase tests no content.
    TContentCriteria &content = criteria.Content();
    content.SetPhrase(utf8(kezPhrase_->text()));
    TContentSearchOptions options;
    if (kezCaseSensitive_->isChecked())
        options.Include(csoCaseSensitive);
    if (kezWholeWord_->isChecked())
        options.Include(csoWholeWord);
    if (kezNegate_->isChecked())
        options.Include(csoNegate);
    content.SetOptions(options);

    TAttributesCriteria &attributes = criteria.Attributes();
    attributes.SetAttributeStatus(
        1, TFileAttributeStatus(CheckStateToAttributeStatus(kezattrReadonly_->checkState())));
    attributes.SetAttributeStatus(
        2, TFileAttributeStatus(CheckStateToAttributeStatus(kezattrHidden_->checkState())));
    attributes.SetAttributeStatus(
        3, TFileAttributeStatus(CheckStateToAttributeStatus(kezattrSystem_->checkState())));
    attributes.SetAttributeStatus(
        5, TFileAttributeStatus(CheckStateToAttributeStatus(kezattrDirectory_->checkState())));

    // One variable serves both bounds; each SetMin or SetMax runs only after its own box has been
    // read successfully, and a refused box aborts the search before the engine starts.
    int64_t bytes = 0;
    if (!readSize(kezSizeMinEdit_, SizeMinUnit_, bytes))
        return false;
    criteria.Size().SetMin(bytes);
    if (!readSize(kezSizeMaxEdit_, SizeMaxUnit_, bytes))
        return false;
    criteria.Size().SetMax(bytes);

    TDateTimeCriteria &times = criteria.TimeStamp();
    times.Clear();
    times.SetCreatedBefore(timeBound("kezCreatedBeforeDate", "cbd", "kezCreatedBeforeTime", "cbt"));
    times.SetCreatedAfter(timeBound("kezCreatedAfterDate", "cad", "kezCreatedAfterTime", "cat"));
    times.SetModifiedBefore(
        timeBound("kezModifiedBeforeDate", "mbd", "kezModifiedBeforeTime", "mbt"));
    times.SetModifiedAfter(timeBound("kezModifiedAfterDate", "mad", "kezModifiedAfterTime", "mat"));
    times.SetAccessedBefore(
        timeBound("kezAccessedBeforeDate", "abd", "kezAccessedBeforeTime", "abt"));
    times.SetAccessedAfter(timeBound("kezAccessedAfterDate", "aad", "kezAccessedAfterTime", "aat"));
    return true;
}

bool Tkezsearchform::readSize(QLineEdit *edit, QComboBox *unit, int64_t &bytes) {
    // Read strictly as a 32-bit integer: an empty box or a number beyond 32 bits is refused.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    const QString text = edit->text();
    // Checking the pattern first refuses text such as "12abc" or "" outright instead of letting
    // the conversion decide.
    bool ok = integer.match(text).hasMatch();
    const qlonglong value = ok ? text.trimmed().toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        reportError(QStringLiteral("“%1”不是有效的整数值。").arg(text));
        edit->setFocus();
        return false;
    }
    // Cannot overflow: the largest 32-bit value, 2147483647, times 2^30 stays below 2^61. For
    // example, 3 with the MiB unit gives 3145728.
    bytes = int64_t(value) * unitBytes(unit->currentIndex());
    return true;
}

// The value is a day count from EncodeDateTime plus the time of day as a fraction of a day. For
// example, a date with 12:00:00 adds 43200 / 86400 = 0.5. It stays 0 when neither box is ticked or
// neither holds a valid entry.
double Tkezsearchform::timeBound(const char *dateBox, const char *dateCheck, const char *timeBox,
                                 const char *timeCheck) const {
    double value = 0;
    if (findChild<QCheckBox *>(QLatin1String(dateCheck))->isChecked()) {
        // A date box that does not hold a whole valid date gives no date.
        const QDate date = QDate::fromString(findChild<QLineEdit *>(QLatin1String(dateBox))->text(),
                                             QStringLiteral("yyyy/MM/dd"));
        if (date.isValid())
            value = EncodeDateTime(date.year(), date.month(), date.day());
    }
    if (findChild<QCheckBox *>(QLatin1String(timeCheck))->isChecked()) {
        const QTime time = QTime::fromString(findChild<QLineEdit *>(QLatin1String(timeBox))->text(),
                                             QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            value += (time.hour() * 3600 + time.minute() * 60 + time.second()) / 86400.0;
    }
    return value;
}

std::string Tkezsearchform::locationText() const {
    // Folders ticked in the tree or pre-filled keep their exact bytes, even when their names
    // are not UTF-8; anything typed is taken as UTF-8.
    std::string location;
    // Each ';'-separated part is looked up exactly as typed. "C:\a;D:\b" yields two parts, each
    // replaced by its stored bytes if it has any.
    const QStringList parts = kezpath_->text().split(QLatin1Char(';'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            location.push_back(';');
        auto native = nativePaths_.constFind(parts[i]);
        if (native != nativePaths_.constEnd())
            location.append(native->constData(), size_t(native->size()));
        else
            location.append(utf8(parts[i]));
    }
    return location;
}

void Tkezsearchform::kezsearchfileSearchBegin() {
    Folders_ = 0;
    firstHitDelayMs_ = -1;
    // Drops events left over from an earlier search and re-arms the wake-up, so the first event of
    // this search wakes the window.
    hitBuffer_->reset();
    applyTimer_.stop();
    kezFindButton_->setEnabled(false);
    kezstopbutton_->setEnabled(true);
    kezThreaded_->setEnabled(false);
    // Sorting stays off while rows arrive, so appended batches are not re-sorted each time.
    kezlistviewfind_->setSortingEnabled(false);
    StartTime_ = tickCount();
    setStatus1(QString::fromUtf8(kezstr(KezStr::SearchRunning)));
    // An invalid timer makes the next onHitsPosted treat the interval as already elapsed, so the
    // first hits show at once.
    sinceApply_.invalidate();
    // The first entry pumps at once so the new status and button states paint before the walk.
    sincePump_.invalidate();
}

void Tkezsearchform::onHitsPosted() {
    // While the timer runs, a later apply is already due and will take this batch too.
    if (applyTimer_.isActive())
        return;
    // Example: 15 ms after the previous batch, the timer is started for the remaining 25 ms.
    const qint64 since = sinceApply_.isValid() ? sinceApply_.elapsed() : kApplyIntervalMs;
    if (since >= kApplyIntervalMs)
        applyPendingHits();
    else
        applyTimer_.start(int(kApplyIntervalMs - since));
}

void Tkezsearchform::applyPendingHits() {
    // Stopped first so a tick already due does not apply a second, empty batch right after this
    // one.
    applyTimer_.stop();
    // Taking the batch also re-arms the buffer's wake-up, so the next event queues a new
    // onHitsPosted.
    SearchHitBatch batch = hitBuffer_->take();
    Folders_ += batch.folderEvents;
    if (!batch.lastFolder.empty())
        setStatus2(QFile::decodeName(
            QByteArray(batch.lastFolder.data(), qsizetype(batch.lastFolder.size()))));
    const bool firstHits = firstHitDelayMs_ < 0 && !batch.hits.empty();
    kezlistviewfind_->model()->appendHits(std::move(batch.hits));
    // Measured after the rows were appended, so the delay includes adding them to the list.
    if (firstHits)
        firstHitDelayMs_ = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - batch.firstHitAt)
                               .count();
    sinceApply_.start();
}

void Tkezsearchform::pumpCallerThread() {
    // At most one pass per kCallerThreadPumpMs; an invalid timer, as after
    // kezsearchfileSearchBegin, pumps at once.
    if (sincePump_.isValid() && sincePump_.elapsed() < kCallerThreadPumpMs)
        return;
    QApplication::processEvents();
    sincePump_.start();
}

void Tkezsearchform::kezsearchfileSearchFinish() {
    // Everything the engine raised is in the buffer by now: the counts below are its own.
    applyPendingHits();
    // Unsigned subtraction, so a tick-count wrap during the search still yields the right
    // duration.
    const uint32_t elapsed = tickCount() - StartTime_;
    const QString summary =
        QString::asprintf(kezstr(KezStr::SearchSummary), Folders_,
                          kezlistviewfind_->model()->itemCount(), elapsed / 1000.0);
    setStatus2(summary);
    // An aborted search shows the summary in both panels; a finished one shows it only in panel 2.
    if (kezsearchfile_ && kezsearchfile_->Aborted())
        setStatus1(QString::fromUtf8(kezstr(KezStr::SearchAborted)) + summary);
    else
        setStatus1(QString::fromUtf8(kezstr(KezStr::SearchFinished)));
    kezThreaded_->setEnabled(true);
    kezstopbutton_->setEnabled(false);
    kezFindButton_->setEnabled(true);
    kezlistviewfind_->setSortingEnabled(true);
    // A close asked for during a threaded search happens now (caller's-thread mode closes
    // in FindButtonClick once Execute has returned).
    if (closeAfterSearch_ && threadedRun_) {
        closeAfterSearch_ = false;
        close();
    }
}

// Only asks the engine to stop; the buttons return to their idle state when
// kezsearchfileSearchFinish runs.
void Tkezsearchform::StopButtonClick() {
    if (kezsearchfile_)
        kezsearchfile_->Abort();
    setStatus1(QString::fromUtf8(kezstr(KezStr::SearchStopping)));
}
