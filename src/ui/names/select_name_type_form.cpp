/*
 * A modal dialog listing name types 1 to 11 by NameTypeName, with each item carrying its
 * NAMETYPEID as item data. choose() runs it and returns the chosen id, or -1 on Cancel.
 */
#include "ui/names/select_name_type_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/helpers.h"

TSelectNameTypeForm::TSelectNameTypeForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectNameTypeForm"));
    setWindowTitle(QStringLiteral("Select Name Type"));
    auto* prompt = new QLabel(QStringLiteral("Select name type and then press OK"), this);
    cbxNameType_ = new QComboBox(this);
    cbxNameType_->setObjectName(QStringLiteral("cbxNameType"));
    // The type id is stored as item data, and selectedType and setSelectedType work through that
    // data rather than the combo index.
    for (int type = 1; type <= 11; ++type) cbxNameType_->addItem(NameTypeName(type), type);
    // All eleven types are visible without scrolling.
    cbxNameType_->setMaxVisibleItems(11);
    setSelectedType(1);

    btnOk_ = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(cbxNameType_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog is fixed at the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Room for the title.
    cbxNameType_->setMinimumWidth(240);
    cbxNameType_->setFocus();
}

int TSelectNameTypeForm::choose(QWidget* parent) {
    TSelectNameTypeForm form(parent);
    // The form lives on the stack and is destroyed when choose returns.
    return form.exec() == QDialog::Accepted ? form.selectedType() : -1;
}

int TSelectNameTypeForm::selectedType() const {
    return cbxNameType_->currentData().toInt();
}

void TSelectNameTypeForm::setSelectedType(int nameTypeId) {
    const int i = cbxNameType_->findData(nameTypeId);
    // An id not in the list leaves the current selection unchanged.
    if (i >= 0) cbxNameType_->setCurrentIndex(i);
}
