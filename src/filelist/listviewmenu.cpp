// ListViewMenu: view style and arrange items bound to the file list.
#include "filelist/listviewmenu.h"

#include "filelist/filelistmodel.h"
#include "filelist/filelistview.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

// The seven view items in menu order. The constructor stores each action at slot style − 1 of
// views_, and viewAction reads it back the same way, so every style listed here must map to a
// distinct slot from 0 to 6.
const std::array<ViewMenuItem, 7> kViewMenuItems = {{
    {"Icon1", "图标", xz::ListViewStyle::Icon},
    {"SmallIcon1", "小图标", xz::ListViewStyle::SmallIcon},
    {"List1", "列表", xz::ListViewStyle::List},
    {"Report1", "详细列表", xz::ListViewStyle::Report},
    {"Thumbnails1", "缩略图", xz::ListViewStyle::Thumbnail},
    {"Tile1", "标题模式", xz::ListViewStyle::Tile},
    {"ReportThumb1", "缩略图列表", xz::ListViewStyle::ReportThumb},
}};

namespace {

// One 排列方式 item: its object name, caption and the detail column it groups by. The column is also
// its slot in arrange_, so menu order and slot order differ (Type is second in the menu but sits
// in slot 2).
struct ArrangeItem {
    const char *name;
    const char *caption;
    int column;
};

// Menu order: name, type, size, modified, then the trash's original location and deletion
// date; the columns are name 0, size 1, type 2, modified 3, location 4, deleted 5.
const ArrangeItem kArrangeItems[] = {
    {"Name1", "名称", FileListModel::NameColumn},
    {"Type1", "类型", FileListModel::TypeColumn},
    {"Size1", "大小", FileListModel::SizeColumn},
    {"Modified1", "修改时间", FileListModel::ModifiedColumn},
    {"OriginalLocation1", "原位置", FileListModel::OriginalLocationColumn},
    {"DateDeleted1", "删除日期", FileListModel::DeletedColumn},
};

// One entry per model column, so every slot of arrange_ that followRoot and Group1Click touch gets
// an action.
static_assert(std::size(kArrangeItems) == FileListModel::ColumnCount);

// The object name lets callers and tests find the item with findChild, independent of its caption.
QAction *namedAction(QMenu *menu, const char *name, const char *caption) {
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

} // namespace

ListViewMenu::ListViewMenu(QMenu *menu, FileListView *list, QObject *parent)
    : QObject(parent), list_(list) {
    QMenu *viewMenu = menu->addMenu(QStringLiteral("查看方式"));
    viewMenu->menuAction()->setObjectName(QStringLiteral("View1"));
    auto *viewGroup = new QActionGroup(menu);
    for (const ViewMenuItem &item : kViewMenuItems) {
        QAction *action = namedAction(viewMenu, item.name, item.caption);
        action->setCheckable(true);
        viewGroup->addAction(action);
        // Stored by style value minus one, not by loop position.
        views_[std::size_t(item.style) - 1] = action;
        const xz::ListViewStyle style = item.style;
        // Re-checks the clicked item after the list changes style, so the radio mark follows the
        // click even when no list is attached.
        connect(action, &QAction::triggered, this, [this, action, style] {
            if (list_)
                list_->setView(style);
            action->setChecked(true);
        });
    }
    // Tile starts checked; followCurrentStyle later moves the mark to the list's actual style.
    views_[std::size_t(xz::ListViewStyle::Tile) - 1]->setChecked(true);

    QMenu *arrangeMenu = menu->addMenu(QStringLiteral("排列方式"));
    arrangeMenu->menuAction()->setObjectName(QStringLiteral("ArrangeBy1"));
    auto *arrangeGroup = new QActionGroup(menu);
    // Unchecking them all must be possible when grouping goes off.
    arrangeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ArrangeItem &item : kArrangeItems) {
        QAction *action = namedAction(arrangeMenu, item.name, item.caption);
        action->setCheckable(true);
        arrangeGroup->addAction(action);
        // Indexed by column, so arrange_[FileListModel::SizeColumn] is the 大小 item although it is
        // third in the menu.
        arrange_[std::size_t(item.column)] = action;
        const int column = item.column;
        connect(action, &QAction::triggered, this, [this, column] { arrangeClick(column); });
    }
    arrangeMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
    group_ = namedAction(arrangeMenu, "Group1", "分组");
    group_->setCheckable(true);
    // The click handler inverts the check itself.
    connect(group_, &QAction::triggered, this, [this] {
        // triggered has already flipped the checkable action; this flip undoes it, and Group1Click
        // flips it once more. The net effect of a click is one toggle, the same as when
        // Group1Click is called directly.
        group_->setChecked(!group_->isChecked());
        Group1Click();
    });

    refresh_ = namedAction(menu, "Refresh1", "刷新");
    connect(refresh_, &QAction::triggered, this, &ListViewMenu::refreshRequested);
    menu->addSeparator()->setObjectName(QStringLiteral("MenuItem2"));

    if (list_)
        connect(list_, &FileListView::rootChanged, this, &ListViewMenu::followRoot);
    // Run once so the trash items start hidden or shown according to the list's current root,
    // before any rootChanged arrives.
    followRoot();
}

void ListViewMenu::followRoot() {
    // With no list, or after the list has been destroyed (QPointer), the trash items are hidden.
    const bool trash = list_ && FileListModel::showsTrashColumns(list_->rootFolder());
    arrange_[FileListModel::OriginalLocationColumn]->setVisible(trash);
    arrange_[FileListModel::DeletedColumn]->setVisible(trash);
    // The list falls back to grouping by name when it leaves 回收站 grouped by a trash column.
    if (list_ && group_->isChecked())
        arrange_[std::size_t(list_->groupingColumn())]->setChecked(true);
}

QAction *ListViewMenu::viewAction(xz::ListViewStyle style) const {
    // No range check: style must be one of the seven listed in kViewMenuItems.
    return views_[std::size_t(style) - 1];
}

QAction *ListViewMenu::arrangeAction(int column) const {
    // For example, column 6 or −1 gives nullptr.
    return column >= 0 && column < int(arrange_.size()) ? arrange_[std::size_t(column)] : nullptr;
}

void ListViewMenu::followCurrentStyle() {
    if (list_)
        viewAction(list_->view())->setChecked(true);
}

void ListViewMenu::Group1Click() {
    // Called as a toggle, so it inverts the check itself. Clearing every arrange check below works
    // only because the arrange group is ExclusiveOptional.
    group_->setChecked(!group_->isChecked());
    const bool grouped = group_->isChecked();
    if (list_)
        list_->setGrouped(grouped);
    if (!grouped)
        for (QAction *action : arrange_)
            action->setChecked(false);
}

void ListViewMenu::arrangeClick(int column) {
    // Grouping is switched on before the column is set, so the list receives setGrouped(true)
    // first and then setGroupingColumn.
    if (!group_->isChecked())
        Group1Click();
    if (list_)
        list_->setGroupingColumn(column);
    // Checked last, after Group1Click may have cleared all arrange checks.
    arrange_[std::size_t(column)]->setChecked(true);
}
