// TabRow: adding, opening and deleting saved folder tabs.
#include "navigation/tabrow.h"

#include "core/kezstr.h"
#include "core/settingsfile.h"
#include "core/tabcaption.h"
#include "core/tablist.h"
#include "navigation/navigationimages.h"
#include "navigation/tabstrip.h"
#include "platform/displayname.h"
#include "platform/shellitem.h"

#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString kezText(KezStr id) {
    return QString::fromUtf8(kezstr(id));
}

std::string toStd(const QByteArray &bytes) {
    return bytes.toStdString();
}

QByteArray toBytes(const std::string &text) {
    // Built from the data pointer and the size, so a name holding a NUL byte keeps every byte
    // instead of stopping at the first NUL.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A caption is a folder name's bytes; the tab shows it as the list shows names.
QString captionText(const std::string &caption) {
    return DisplayName::fromBytes(toBytes(caption));
}

// Only A to Z fold to lower case, and bytes above 0x7F compare as they are. "Doc" and "DOC" match,
// but names of different lengths never do.
bool equalsIgnoringAsciiCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

// The empty Host installed here has empty functions, and calling an empty std::function throws
// std::bad_function_call, so setHost must come before the handlers run; showMessage, browseTo and
// selectedItems are called without a check.
TabRow::TabRow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kezTabControl"));
    m_strip = new TabStrip(this);
    // kezTabControlGetImageIndex ignores its argument, so every tab is drawn with the same folder
    // icon.
    m_strip->setIcon(NavigationImages::icon(kezTabControlGetImageIndex(0)));
    m_strip->setToolTip(QStringLiteral("鼠标中键删除标签"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_strip);
    setHost({});
    // currentChanged comes only from a user's left press, never from setCurrentIndex, so this
    // handler runs for clicks alone.
    connect(m_strip, &TabStrip::currentChanged, this, &TabRow::kezTabControlChange);
    connect(m_strip, &TabStrip::released, this, &TabRow::kezTabControl2MouseUp);
}

void TabRow::setHost(Host host) {
    m_host = std::move(host);
}

void TabRow::setStorage(SettingsFile *settings, TabList *tabs) {
    m_settings = settings;
    m_tabs = tabs;
}

// The previous content widget is taken out of the layout but not deleted. The new one gets stretch
// 1, so it takes all the height the strip leaves.
void TabRow::setContentWidget(QWidget *content) {
    if (m_content) {
        m_layout->removeWidget(m_content);
    }
    m_content = content;
    if (content) {
        m_layout->addWidget(content, 1);
    }
}

// All captions are decoded from their stored form first and added with one addTabs call, so the
// strip lays out once. The strip makes tab 0 current when its first tabs arrive, which matches the
// returned path.
QByteArray TabRow::restoreTabs() {
    if (!m_tabs) {
        return {};
    }
    QStringList captions;
    captions.reserve(static_cast<qsizetype>(m_tabs->count()));
    for (std::size_t i = 0; i < m_tabs->count(); ++i) {
        captions << captionText(TabCaption::decode(m_tabs->nameAt(i)));
    }
    m_strip->addTabs(captions);
    return m_tabs->count() == 0 ? QByteArray() : pathAt(0);
}

int TabRow::count() const {
    return m_strip->count();
}

QString TabRow::captionAt(int index) const {
    return m_strip->tabText(index);
}

QByteArray TabRow::pathAt(int index) const {
    // Checked against the tab list rather than the strip. An index of -1 or one past the end gives
    // an empty path, which kezTabControlChange reports as a missing folder.
    if (!m_tabs || index < 0 || static_cast<std::size_t>(index) >= m_tabs->count()) {
        return {};
    }
    return toBytes(TabCaption::decode(m_tabs->valueAt(static_cast<std::size_t>(index))));
}

int TabRow::currentIndex() const {
    return m_strip->currentIndex();
}

int TabRow::kezTabControlGetImageIndex(int) {
    return NavigationImages::Folder;
}

void TabRow::kezmenuaddtab1Click() {
    if (!m_settings || !m_tabs) {
        return; // after the shutdown sequence released the storage
    }
    const QList<Candidate> selected = m_host.selectedItems();
    if (selected.isEmpty()) {
        m_host.showMessage(kezText(KezStr::TabSelectFolders), UserMessage::Warning);
        return;
    }
    // A non-folder only gets an error and the loop goes on with the next item. Only a failed write
    // stops the loop.
    for (const Candidate &item : selected) {
        if (!item.isFolder) {
            m_host.showMessage(kezText(KezStr::TabFoldersOnly), UserMessage::Error);
            continue;
        }
        try {
            addFolder(item.path, item.caption);
        } catch (const SettingsWriteError &error) {
            // The entry could not be stored: nothing of this item is added, and the items after
            // it are left alone so the tabs on screen never differ from the file.
            m_host.showMessage(QString::fromStdString(error.what()), UserMessage::Error);
            return;
        }
    }
}

// The order is settings file, then tab list, then strip. If writeString throws, nothing has been
// added anywhere yet, so line i of the list still matches tab i.
void TabRow::addFolder(const QByteArray &path, const QByteArray &shownCaption) {
    std::string caption;
    if (TabCaption::fromPath(toStd(path), caption) != TabCaption::Outcome::Ok) {
        m_host.showMessage(kezText(KezStr::TabNoSpecialFolder), UserMessage::Error);
        return;
    }
    if (!shownCaption.isEmpty()) {
        caption = toStd(shownCaption);
    }
    const std::string storedCaption = TabCaption::encode(caption);
    const std::string storedPath = TabCaption::encode(toStd(path));
    m_settings->writeString(kSection, storedCaption, storedPath);
    m_tabs->add(storedCaption, storedPath);
    // The strip shows the unencoded caption; only the file and the tab list hold the encoded form.
    m_strip->addTab(captionText(caption));
}

void TabRow::openInNewTab(const QByteArray &path) {
    const int before = count();
    // addFolder returns no result, so a refusal shows up as an unchanged tab count.
    addFolder(path, {});
    if (count() == before)
        return; // refused, with its message
    // setCurrentIndex emits no currentChanged, so the folder is opened here explicitly.
    m_strip->setCurrentIndex(count() - 1);
    if (m_host.browseTo)
        m_host.browseTo(path);
}

void TabRow::setCurrentTabSort(int column, Qt::SortOrder order) {
    const int index = currentIndex();
    if (index < 0 || index >= count())
        return;
    // Grows the list with default entries. For example, with one entry and current tab 3 the list
    // becomes four long, and entries 1 and 2 keep name order ascending.
    if (m_sorts.size() <= std::size_t(index))
        m_sorts.resize(std::size_t(index) + 1);
    m_sorts[std::size_t(index)] = {column, order};
}

TabRow::SortChoice TabRow::sortAt(int index) const {
    return index >= 0 && std::size_t(index) < m_sorts.size() ? m_sorts[std::size_t(index)]
                                                             : SortChoice();
}

void TabRow::kezTabControlChange(int index) {
    const QByteArray path = pathAt(index);
    // The tab's sort is applied before browseTo, so the folder is listed in that tab's order. When
    // the path is empty or no longer a folder, only the error is shown and the strip stays on the
    // chosen tab.
    if (!path.isEmpty() && ShellItem::fromPath(path).isFolder()) {
        if (m_host.applySort) {
            const SortChoice choice = sortAt(index);
            m_host.applySort(choice.column, choice.order);
        }
        m_host.browseTo(path);
        return;
    }
    m_host.showMessage(kezText(KezStr::TabFolderMissing), UserMessage::Error);
}

void TabRow::kezTabControl2MouseUp(Qt::MouseButton button, const QPoint &position) {
    const int index = m_strip->tabAt(position);
    if (index < 0) {
        return;
    }
    // The press before this release has already browsed to a newly chosen tab, so its path equals
    // the current folder and nothing happens twice. Only a click on the tab that was already
    // current can open its folder again.
    if (button == Qt::LeftButton) {
        // Re-opens the tab's folder when the list has moved elsewhere since it was selected.
        const QByteArray path = pathAt(index);
        const QByteArray current =
            m_host.currentFolderPath ? m_host.currentFolderPath() : QByteArray();
        if (!path.isEmpty() && path != current) {
            m_host.browseTo(path);
        }
    } else if (button == Qt::MiddleButton) {
        const QString question = kezText(KezStr::TabDeleteQuestion) + QStringLiteral("  ") +
                                 captionAt(index) + QStringLiteral("  ") + QStringLiteral("?");
        if (confirm(question)) {
            deleteTab(index);
        }
    }
}

bool TabRow::confirm(const QString &text) {
    if (m_host.confirmDelete) {
        return m_host.confirmDelete(text);
    }
    // Without a host callback, a modal box titled with the window's title asks, and only OK counts
    // as yes.
    return QMessageBox::question(window(), window()->windowTitle(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TabRow::deleteTab(int index) {
    if (!m_settings || !m_tabs) {
        return;
    }
    // The stored name is read before removal so the settings entry can be found afterwards. List,
    // sorts and strip then drop the same index, keeping them aligned.
    const std::string storedCaption = m_tabs->nameAt(static_cast<std::size_t>(index));
    m_tabs->removeAt(static_cast<std::size_t>(index));
    if (std::size_t(index) < m_sorts.size())
        m_sorts.erase(m_sorts.begin() + index);
    m_strip->removeTab(index);
    updateEntryAfterDelete(storedCaption);
}

// The settings file keys tabs by caption. When another tab with the deleted tab's caption
// remains, its entry is written instead of deleted, so that tab survives a restart. A failed
// write is not reported: the tab is gone from the row, and the file catches up with the next
// change or shows the tab again at the next start.
void TabRow::updateEntryAfterDelete(const std::string &storedCaption) {
    // Scans from the last tab backwards, so the last remaining match takes over the entry. With
    // "Doc" /a, "doc" /b and "Doc" /c, deleting /a keeps key "Doc" holding /c. If only "doc" /b
    // remained, key "Doc" would be deleted and "doc" written with /b.
    for (std::size_t i = m_tabs->count(); i > 0; --i) {
        const std::string name = m_tabs->nameAt(i - 1);
        if (!equalsIgnoringAsciiCase(name, storedCaption)) {
            continue;
        }
        try {
            if (name != storedCaption) {
                m_settings->deleteKey(kSection, storedCaption);
            }
            m_settings->writeString(kSection, name, m_tabs->valueAt(i - 1));
        } catch (const SettingsWriteError &) {
        }
        return;
    }
    m_settings->deleteKey(kSection, storedCaption);
}
