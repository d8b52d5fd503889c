#pragma once
// Messages of the keyword research windows: through the data module's
// prompts when the program or a test set them, else in boxes over AParent;
// an unattended run shows none (and a question is answered No).
#include <QString>

class QWidget;

void KeywordWarning(QWidget *AParent, const QString &AText);
void KeywordInformation(QWidget *AParent, const QString &AText);
bool KeywordConfirm(QWidget *AParent, const QString &AText);

#include <functional>

// The file choice of the keyword windows (ASave: a file to write; AFilter in
// QFileDialog's form); an empty answer is a cancel. Tests replace it.
extern std::function<QString(QWidget *AParent, const QString &ACaption, const QString &AFile,
                             const QString &AFilter, bool ASave)>
    KeywordFileDialog;
