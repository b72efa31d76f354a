/*
 * Gives the translated text for a model installation failure, naming the package the user must
 * install.
 */
#include "app/english/ModelInstallError.h"

#include <QCoreApplication>

QString ModelInstallError::description() const
{
    switch (kind) {
    case Kind::notInstalled:
        return QCoreApplication::translate(
            "ModelInstallError", "The English model isn't installed. Install the package pocketsphinx-en-us.");
    }
    return {};
}
