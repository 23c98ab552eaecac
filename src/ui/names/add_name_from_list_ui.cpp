#include "ui/names/add_name_from_list_ui.h"
#include "ui/names/name_entry_form.h"
#include "ui/names/select_name_type_form.h"
#include "platform/prompter.h"
#include "store/helpers.h"
#include "store/tdm.h"

int AddNameFromList(const Book& book, const QString& typedText, int nameType, QWidget* parent) {
    Tdm& dm = book.dm();
    // Without typed text there is nothing missing from a list to ask about ("&Add" of the names
    // list): the person goes straight to the type and the entry window.
    // A reflex Enter must not add a near-duplicate of a name already in the list: the question's
    // default is not to add.
    if (!typedText.isEmpty() &&
        !dm.prompter().confirmDefaultNo(typedText + QStringLiteral(" not in ") + NameTypeName(nameType) +
                                             QStringLiteral(" list. Add to list?"),
                                         Prompter::Buttons::OkCancel, Prompter::Kind::Information))
        return -1;
    if (nameType == -1) {
        nameType = TSelectNameTypeForm::choose(parent);
        if (nameType == -1) return -1;
    }
    return TNameEntryForm::edit(book, nameType, -1, typedText, parent);
}
