#include "ui/names/add_name_from_list_ui.h"
#include "ui/names/name_entry_form.h"
#include "ui/names/select_name_type_form.h"
#include "core/names/names_store.h"
#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

int AddNameFromList(const Book& book, const QString& typedText, int nameType, QWidget* parent) {
    Tdm& dm = book.dm();
    // Without typed text there is nothing missing from a list to ask about ("&Add" of the names
    // list): the person goes straight to the type and the entry window.
    if (!typedText.isEmpty()) {
        QString question = typedText + QStringLiteral(" not in ") + NameTypeName(nameType) + QStringLiteral(" list. Add to list?");
        QStringList close;
        bool unknown = false;
        try {
            close = NamesList::closeNames(book, typedText, nameType);
        } catch (const DbError&) {
            unknown = true;  // without the hint the question still stands, with the safer default
        }
        if (!close.isEmpty()) question += QStringLiteral("\r\nAlready in the list: ") + close.join(QStringLiteral("; "));
        // A reflex Enter must not add a near-duplicate of a name already in the list; with none
        // close, Enter adds, as the person most likely meant.
        const bool added = close.isEmpty() && !unknown
                               ? dm.prompter().confirm(question, Prompter::Buttons::OkCancel, Prompter::Kind::Information)
                               : dm.prompter().confirmDefaultNo(question, Prompter::Buttons::OkCancel,
                                                                Prompter::Kind::Information);
        if (!added) return -1;
    }
    if (nameType == -1) {
        nameType = TSelectNameTypeForm::choose(parent);
        if (nameType == -1) return -1;
    }
    return TNameEntryForm::edit(book, nameType, -1, typedText, parent);
}
