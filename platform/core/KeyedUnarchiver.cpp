/*
 * Parses and checks a whole keyed archive in the constructor, leaving the decoded top level in a
 * KeyedObject. The constructor parses the bytes with libplist and checks for a $top dictionary and
 * an $objects array. It then hands $objects to an ObjectReader, which walks everything $top
 * reaches. The reader records a state for each object index (unread, being read, read) and keeps
 * decoded values, so shared objects are decoded once and self-reference is caught. A depth counter
 * bounds recursion, and the first failure reason is kept. Any failure leaves top_ empty and valid_
 * false.
 */
#include "platform/core/KeyedUnarchiver.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {

using PlistPointer = std::unique_ptr<void, decltype(&plist_free)>;

// Deeper nesting than this (a few nodes per archived object) is refused
// rather than risking the stack.
constexpr int maximumDepth = 1000;

// libplist hands back its own copy of the text, which must be released with std::free after
// conversion.
QString stringValue(plist_t node)
{
    char* text = nullptr;
    plist_get_string_val(node, &text);
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

// Accepts nullptr, so a missing dictionary entry simply fails the type test.
bool isType(plist_t node, plist_type type)
{
    return node != nullptr && plist_get_node_type(node) == type;
}

// Reads the objects reachable from $top, each once: a decoded object is kept
// by its index, so shared objects cost nothing more and a reference to an
// object still being decoded is a cycle.
class ObjectReader {
public:
    // Both per-object tables are sized to $objects, so every UID is checked against that count.
    explicit ObjectReader(plist_t objects)
        : objects_(objects), states_(plist_array_get_size(objects), State::Unread), decoded_(states_.size())
    {
    }

    QString error() const { return error_; }

    // Every key of a dictionary node but $class, into a keyed object.
    bool readKeyedValues(plist_t dictionary, KeyedObject* object)
    {
        // The loop ends when the iterator yields no key, or early after the first failed read,
        // with sound then false. Values that read as null are not stored, so keys referring to
        // "$null" end up absent.
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(dictionary, &iterator);
        bool sound = true;
        while (sound) {
            char* key = nullptr;
            plist_t node = nullptr;
            plist_dict_next_item(dictionary, iterator, &key, &node);
            if (key == nullptr)
                break;
            const QString name = QString::fromUtf8(key);
            std::free(key);
            if (name == "$class")
                continue;
            QVariant value;
            sound = read(node, &value);
            if (sound && value.isValid())
                object->encodeObject(value, name);
        }
        std::free(iterator);
        return sound;
    }

private:
    enum class State { Unread, Reading, Read };

    // Any node: a reference, an inline value, or a container.
    bool read(plist_t node, QVariant* value)
    {
        // Every nested read counts: references, array elements, dictionary keys and values. The
        // check comes before the increment, so the depth never exceeds maximumDepth.
        if (depth_ >= maximumDepth)
            return fail(QStringLiteral("objects are nested more than %1 deep").arg(maximumDepth));
        ++depth_;
        const bool sound = readNode(node, value);
        --depth_;
        return sound;
    }

    bool readNode(plist_t node, QVariant* value)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            uint64_t index = 0;
            plist_get_uid_val(node, &index);
            return resolve(index, value);
        }
        case PLIST_STRING:
            *value = stringValue(node);
            return true;
        // Values above the qint64 range wrap to negative numbers. This undoes the archiver's
        // two's-complement writing: 18446744073709551615 reads back as -1.
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            *value = qint64(number);
            return true;
        }
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            *value = flag != 0;
            return true;
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            *value = number;
            return true;
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            *value = QByteArray(bytes, qsizetype(length));
            std::free(bytes);
            return true;
        }
        // Sub-millisecond precision is dropped: 60 seconds and 1500 microseconds become 60001 ms
        // after the epoch.
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            // Property-list dates count from 2001-01-01 UTC.
            const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
            *value = epoch.addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
            return true;
        }
        case PLIST_ARRAY:
            return readArray(node, value);
        case PLIST_DICT:
            return readDictionary(node, value);
        default:
            return fail(QStringLiteral("the archive holds a value of unknown kind"));
        }
    }

    // UID 0 is "$null": absent.
    bool resolve(uint64_t index, QVariant* value)
    {
        if (index == 0) {
            *value = QVariant();
            return true;
        }
        if (index >= states_.size())
            return fail(QStringLiteral("reference %1 lies outside the %2 archived objects")
                            .arg(index)
                            .arg(states_.size()));
        // A Reading state means the index is already on the current path of references, so
        // reaching it again is a cycle.
        switch (states_[index]) {
        case State::Read:
            *value = decoded_[index];
            return true;
        case State::Reading:
            return fail(QStringLiteral("object %1 contains itself").arg(index));
        case State::Unread:
            break;
        }
        // The mark must be set before descending so that a self-reference hits the Reading case.
        // On failure the mark stays, but the whole read is abandoned anyway.
        states_[index] = State::Reading;
        if (!read(plist_array_get_item(objects_, uint32_t(index)), value))
            return false;
        // Caching the value lets later references to the same index reuse it without decoding
        // again.
        decoded_[index] = *value;
        states_[index] = State::Read;
        return true;
    }

    // Elements that are "$null" are left out.
    bool readArray(plist_t array, QVariant* value)
    {
        QVariantList list;
        const uint32_t count = plist_array_get_size(array);
        for (uint32_t position = 0; position < count; ++position) {
            QVariant element;
            if (!read(plist_array_get_item(array, position), &element))
                return false;
            // Leaving out null elements can shorten the list and shift the positions of later
            // elements.
            if (element.isValid())
                list.append(element);
        }
        *value = list;
        return true;
    }

    // An archived object is recognised by its shape; a dictionary without
    // $class (a class description, or an inline dictionary) is read as it is.
    bool readDictionary(plist_t dictionary, QVariant* value)
    {
        plist_t keys = plist_dict_get_item(dictionary, "NS.keys");
        plist_t objects = plist_dict_get_item(dictionary, "NS.objects");
        plist_t string = plist_dict_get_item(dictionary, "NS.string");
        plist_t bytes = plist_dict_get_item(dictionary, "NS.bytes");
        const plist_t classReference = plist_dict_get_item(dictionary, "$class");
        // Class description dictionaries have no $class. They come back as plain maps, which
        // readKeyedObject then inspects.
        if (classReference == nullptr) {
            KeyedObject plain;
            if (!readKeyedValues(dictionary, &plain))
                return false;
            *value = toMap(plain);
            return true;
        }
        // The key-and-value test must come before the NS.objects-only test, otherwise a dictionary
        // would be read as an array of its values.
        if (isType(keys, PLIST_ARRAY) && isType(objects, PLIST_ARRAY))
            return readMap(keys, objects, value);
        if (isType(objects, PLIST_ARRAY))
            return readArray(objects, value);
        if (isType(string, PLIST_STRING) || isType(bytes, PLIST_DATA))
            return read(string != nullptr ? string : bytes, value);
        return readKeyedObject(dictionary, classReference, value);
    }

    bool readMap(plist_t keys, plist_t objects, QVariant* value)
    {
        const uint32_t count = plist_array_get_size(keys);
        if (plist_array_get_size(objects) != count)
            return fail(QStringLiteral("a dictionary has %1 keys but %2 values")
                            .arg(count)
                            .arg(plist_array_get_size(objects)));
        QVariantMap map;
        for (uint32_t position = 0; position < count; ++position) {
            QVariant key;
            QVariant element;
            if (!read(plist_array_get_item(keys, position), &key) ||
                !read(plist_array_get_item(objects, position), &element))
                return false;
            // A key that reads as null or as a non-string is refused, while a null value only
            // drops its entry.
            if (key.typeId() != QMetaType::QString)
                return fail(QStringLiteral("a dictionary key is not a string"));
            if (element.isValid())
                map.insert(key.toString(), element);
        }
        *value = map;
        return true;
    }

    bool readKeyedObject(plist_t dictionary, plist_t classReference, QVariant* value)
    {
        QVariant description;
        if (!read(classReference, &description))
            return false;
        const QVariantMap names = description.toMap();
        // toStringList converts the list of decoded class names. When $classes gives nothing,
        // $classname is used alone. A description that is not a map leaves the object with no
        // class names.
        QStringList classes = names.value("$classes").toStringList();
        if (classes.isEmpty() && names.value("$classname").typeId() == QMetaType::QString)
            classes.append(names.value("$classname").toString());
        KeyedObject object(classes);
        if (!readKeyedValues(dictionary, &object))
            return false;
        *value = QVariant::fromValue(object);
        return true;
    }

    static QVariantMap toMap(const KeyedObject& object)
    {
        QVariantMap map;
        for (const auto& [key, element] : object.values())
            map.insert(key, element);
        return map;
    }

    bool fail(const QString& reason)
    {
        // Callers only propagate false, so keeping the first reason reports the innermost failure.
        if (error_.isEmpty())
            error_ = reason;
        return false;
    }

    plist_t objects_;
    std::vector<State> states_;
    std::vector<QVariant> decoded_;
    int depth_ = 0;
    QString error_;
};

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data)
{
    // 1. The bytes must be a binary property list (libplist checks its layout).
    plist_t parsed = nullptr;
    // plist_from_bin takes a 32-bit length. Larger input is not parsed, leaves parsed null, and is
    // refused as not a property list.
    if (data.size() < std::numeric_limits<uint32_t>::max())
        plist_from_bin(data.constData(), uint32_t(data.size()), &parsed);
    // Owns the parse tree until the constructor returns, including the early returns. The reader's
    // nodes are valid only until then, so everything kept is first copied into QVariants.
    const PlistPointer archive(parsed, &plist_free);
    if (!isType(parsed, PLIST_DICT)) {
        error_ = QStringLiteral("not a binary property list");
        return;
    }
    // 2. ... of the keyed-archive shape.
    plist_t top = plist_dict_get_item(parsed, "$top");
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    if (!isType(top, PLIST_DICT) || !isType(objects, PLIST_ARRAY)) {
        error_ = QStringLiteral("not a keyed archive: $top or $objects is missing");
        return;
    }
    // 3. Everything $top reaches, checked on the way.
    ObjectReader reader(objects);
    // Decoding into a local, assigned to top_ only on success, keeps top_ empty when the archive
    // is refused.
    KeyedObject decoded;
    if (!reader.readKeyedValues(top, &decoded)) {
        error_ = "damaged keyed archive: " + reader.error();
        return;
    }
    top_ = decoded;
    valid_ = true;
}

QVariant KeyedUnarchiver::unarchiveObjectWithData(const QByteArray& data, QString* error)
{
    // errorString is empty for a valid archive. A valid archive without "root" still yields a null
    // QVariant with no error.
    const KeyedUnarchiver unarchiver(data);
    if (error != nullptr)
        *error = unarchiver.errorString();
    return unarchiver.decodeObject(QStringLiteral("root"));
}

} // namespace platform
