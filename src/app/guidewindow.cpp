/*
 * A dialog that shows the guide's HTML file in a text browser. Where no file is at the path, it
 * shows a line naming the path instead. Its one button, Close, rejects the dialog.
 */
#include "app/guidewindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace dosber {

guidewindow::guidewindow(const QString& path, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Első lépések");
  setObjectName("guidewindow");
  text = new QTextBrowser(this);
  text->setObjectName("guide");
  // Links to other sites open in the browser; the guide's own pictures are
  // found beside its file.
  text->setOpenExternalLinks(true);
  // A folder at the path counts as missing.
  found_ = QFileInfo(path).isFile();
  if (found_)
    text->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  else
    text->setPlainText("Az útmutató nem található: " + QDir::toNativeSeparators(path));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText("Bezárás");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  // The stretch gives all extra height to the text.
  layout->addWidget(text, 1);
  layout->addWidget(buttons);
  resize(1120, 800);
}

}  // namespace dosber
