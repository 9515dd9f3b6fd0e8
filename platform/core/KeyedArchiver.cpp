/*
 * Serialises a KeyedArchiver's top-level keyed values into a binary property list in the
 * keyed-archive layout. finishEncoding creates one ObjectTable and writes the top-level values
 * into a $top dictionary through writeKeyedValues. Only numbers stay inline there; every other
 * value goes through write, which appends it to the $objects array and returns its index for a
 * UID. A container reserves its slot before writing its contents and is put into that slot
 * afterwards. Class dictionaries are cached per class list, but other values are not shared:
 * writing the same string twice appends it twice.
 */
#include "platform/core/KeyedArchiver.h"

#include "platform/core/Log.h"

#include <QHash>

#include <plist/plist.h>

#include <memory>

namespace platform {

namespace {

using PlistPointer = std::unique_ptr<void, decltype(&plist_free)>;

// The $objects table of one archive being written. Index 0 is "$null"; every
// other object is appended when first written, its own index taken before its
// contents so that a container precedes what it holds; class dictionaries are
// written once per class.
class ObjectTable {
public:
    // objects_ is a plain alias of the array that table_ owns, used for every append and slot
    // replacement; table_ alone frees it unless release() hands it on.
    ObjectTable() : table_(plist_new_array(), &plist_free), objects_(table_.get())
    {
        // Slot 0 holds "$null", so index 0, which write returns for invalid or unsupported values,
        // resolves to it.
        plist_array_append_item(objects_, plist_new_string("$null"));
    }

    // Hands the table over to the archive that holds it.
    plist_t release() { return table_.release(); }

    // A UID referring to the value, which is written into the table.
    plist_t reference(const QVariant& value) { return plist_new_uid(write(value)); }

    // Keyed values into an object's dictionary: numbers inline, the rest by reference.
    void writeKeyedValues(plist_t dictionary, const KeyedObject& object)
    {
        // Entries follow the object's write order. A key holding a null QVariant still gets an
        // entry, as UID 0.
        for (const auto& [key, value] : object.values())
            plist_dict_set_item(dictionary, key.toUtf8().constData(), valueNode(value));
    }

private:
    plist_t valueNode(const QVariant& value)
    {
        // numberNode yields nullptr for anything that is not a number, and the value then becomes
        // a separate object.
        plist_t number = numberNode(value);
        return number != nullptr ? number : reference(value);
    }

    static plist_t numberNode(const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            return plist_new_bool(value.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Negative numbers go as their 64-bit two's complement.
            return plist_new_uint(quint64(value.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return plist_new_real(value.toDouble());
        default:
            return nullptr;
        }
    }

    // Returns the object's index in $objects. Unlike writeKeyedValues, a number reached here, as
    // an element or a dictionary value, becomes an object of its own.
    uint64_t write(const QVariant& value)
    {
        if (!value.isValid())
            return 0;
        if (plist_t number = numberNode(value))
            return append(number);
        switch (value.typeId()) {
        case QMetaType::QString:
            return append(plist_new_string(value.toString().toUtf8().constData()));
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return append(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
        }
        case QMetaType::QVariantMap:
            return writeDictionary(value.toMap());
        case QMetaType::QVariantList:
        // toList turns a QStringList into a list of string variants, so it is archived as an
        // NSArray of strings.
        case QMetaType::QStringList:
            return writeArray(value.toList());
        default:
            // A KeyedObject arrives as a custom metatype, so it can only be told apart here, after
            // the fixed cases.
            if (value.typeId() == qMetaTypeId<KeyedObject>())
                return writeKeyedObject(value.value<KeyedObject>());
            log(QStringLiteral("A keyed archive cannot hold a value of type %1; written as $null")
                    .arg(QString::fromLatin1(value.typeName())));
            return 0;
        }
    }

    uint64_t writeDictionary(const QVariantMap& map)
    {
        // Reserving first gives the container a lower index than its contents. For example, {"a":
        // "x"} in a fresh table takes slot 1, key "a" takes 2, "x" takes 3, and the class
        // dictionary takes 4; fill then puts the dictionary into slot 1.
        const uint64_t index = reserve();
        plist_t keys = plist_new_array();
        plist_t objects = plist_new_array();
        // QVariantMap iterates in key order, so NS.keys come out sorted and each NS.objects entry
        // sits at its key's position.
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            plist_array_append_item(keys, reference(entry.key()));
            plist_array_append_item(objects, reference(entry.value()));
        }
        plist_t dictionary = plist_new_dict();
        plist_dict_set_item(dictionary, "NS.keys", keys);
        plist_dict_set_item(dictionary, "NS.objects", objects);
        return fill(index, dictionary, {"NSDictionary", "NSObject"});
    }

    uint64_t writeArray(const QVariantList& list)
    {
        const uint64_t index = reserve();
        plist_t objects = plist_new_array();
        for (const QVariant& element : list)
            plist_array_append_item(objects, reference(element));
        plist_t dictionary = plist_new_dict();
        plist_dict_set_item(dictionary, "NS.objects", objects);
        return fill(index, dictionary, {"NSArray", "NSObject"});
    }

    uint64_t writeKeyedObject(const KeyedObject& object)
    {
        const uint64_t index = reserve();
        plist_t dictionary = plist_new_dict();
        writeKeyedValues(dictionary, object);
        // An object without class names is archived as NSObject, so classIndex always gets a
        // non-empty list.
        const QStringList classes = object.classes().isEmpty() ? QStringList{"NSObject"} : object.classes();
        return fill(index, dictionary, classes);
    }

    // Adds $class to an object's dictionary and puts it at its reserved index.
    uint64_t fill(uint64_t index, plist_t dictionary, const QStringList& classes)
    {
        // classIndex may append a new class dictionary. That is harmless here because this
        // object's slot was reserved earlier.
        plist_dict_set_item(dictionary, "$class", plist_new_uid(classIndex(classes)));
        // Replaces the placeholder written by reserve with the finished dictionary.
        plist_array_set_item(objects_, dictionary, uint32_t(index));
        return index;
    }

    uint64_t classIndex(const QStringList& classes)
    {
        // The cache is keyed by the whole class list. Two lists that share only their first name
        // get separate class dictionaries.
        const auto known = classIndexes_.constFind(classes);
        if (known != classIndexes_.constEnd())
            return *known;
        plist_t names = plist_new_array();
        for (const QString& name : classes)
            plist_array_append_item(names, plist_new_string(name.toUtf8().constData()));
        plist_t dictionary = plist_new_dict();
        // first() needs a non-empty list. The two built-in lists and the NSObject fallback in
        // writeKeyedObject ensure that.
        plist_dict_set_item(dictionary, "$classname", plist_new_string(classes.first().toUtf8().constData()));
        plist_dict_set_item(dictionary, "$classes", names);
        const uint64_t index = append(dictionary);
        classIndexes_.insert(classes, index);
        return index;
    }

    // A false boolean only holds the slot until fill replaces it.
    uint64_t reserve() { return append(plist_new_bool(0)); }

    uint64_t append(plist_t node)
    {
        plist_array_append_item(objects_, node);
        return plist_array_get_size(objects_) - 1;
    }

    PlistPointer table_;
    plist_t objects_;
    QHash<QStringList, uint64_t> classIndexes_;
};

} // namespace

// Each call builds a fresh table from top_, so the method keeps no state and repeated calls give
// the same bytes.
QByteArray KeyedArchiver::finishEncoding() const
{
    ObjectTable table;
    plist_t top = plist_new_dict();
    table.writeKeyedValues(top, top_);
    PlistPointer archive(plist_new_dict(), &plist_free);
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$top", top);
    plist_dict_set_item(archive.get(), "$objects", table.release());
    char* bytes = nullptr;
    uint32_t length = 0;
    // plist_to_bin allocates the output. It is copied into the QByteArray before plist_to_bin_free
    // releases it.
    plist_to_bin(archive.get(), &bytes, &length);
    const QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant& rootObject)
{
    // The top level gets exactly one key, "root", which unarchiveObjectWithData reads back.
    KeyedArchiver archiver;
    archiver.encodeObject(rootObject, QStringLiteral("root"));
    return archiver.finishEncoding();
}

} // namespace platform
