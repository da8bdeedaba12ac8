// Tkezmainf: the search button, which opens the one search window pre-filled from the list.
#include "app/mainwindow.h"

#include "app/windowtranslucency.h"
#include "filelist/filelistview.h"
#include "navigation/navigator.h"
#include "searchui/searchform.h"
#include "searchui/searchresultview.h"

#include <QToolButton>

void Tkezmainf::kezbtnsearchClick() {
    if (SearchWindowOpen && kezsearchform) {
        // Only taken out of the minimised or maximised state; not refilled, not raised.
        kezsearchform->setWindowState(kezsearchform->windowState() &
                                      ~(Qt::WindowMinimized | Qt::WindowMaximized));
        return;
    }
    auto *form = new Tkezsearchform;
    kezsearchform = form;
    WindowTranslucency *translucency = WindowTranslucency::attach(form);
    form->setOpacitySetter([translucency](double opacity) { translucency->setOpacity(opacity); });
    QPointer<QWidget> over(form);
    const auto showOverForm = [this, over](const QString &text, UserMessage::Kind kind) {
        kezshowmessage(text, kind, over);
    };
    form->setMessageSink(showOverForm);
    form->resultList()->setFileWork(fileWork_);
    form->resultList()->setMessageSink(showOverForm);
    form->setFolderOpener([this](const ShellItem &folder, const QByteArray &selectName) {
        if (navigator_)
            navigator_->openFolder(folder);
        else if (list_)
            list_->setRootNamespace(folder);
        if (list_ && !selectName.isEmpty() && list_->rootFolder() == folder)
            list_->selectWhenListed(selectName);
    });
    prefillSearchWindow(form);
    setSearchWindow(form);
    form->show();
}

void Tkezmainf::prefillSearchWindow(Tkezsearchform *form) {
    if (!list_)
        return;
    try {
        const ShellItem first = list_->firstSelectedItem();
        if (!first.isValid() || !first.isFolder() || !first.isFileSystem())
            return;
        QList<QByteArray> paths;
        for (const ShellItem &item : list_->selectedItems())
            if (item.isFileSystem())
                paths.append(item.nativePath());
        form->prefill(paths, first.nativePath());
    } catch (...) {
        // The window opens without (complete) pre-filling.
    }
}

void Tkezmainf::setSearchWindowTransparency(bool blend, int opacity) {
    if (!SearchWindowOpen || !kezsearchform)
        return;
    if (blend)
        kezsearchform->setAlphaBlendValue(opacity);
    kezsearchform->setAlphaBlend(blend);
}

void Tkezmainf::closeSearchWindow() {
    // The program ends: a running search's worker is stopped and waited for; a search on the
    // window's own thread ends first and then closes the window itself.
    if (kezsearchform)
        kezsearchform->closeForExit();
}
