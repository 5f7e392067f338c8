// The page's local storage for PreferenceStore.Browser.cpp. Every access is guarded: a page in
// a private window, with storage switched off or full, throws from localStorage itself or from
// setItem, and the store then keeps its values in memory.
mergeInto(LibraryManager.library, {
  $ZarvekStorage: {
    area: function () {
      try {
        return window.localStorage || null;
      } catch (e) {
        return null;
      }
    },
    text: function (value) {
      var size = lengthBytesUTF8(value) + 1;
      var pointer = _malloc(size);
      stringToUTF8(value, pointer, size);
      return pointer;
    },
  },

  zarvek_storage_keys__deps: ['$ZarvekStorage', 'malloc'],
  zarvek_storage_keys: function (prefixPointer) {
    var area = ZarvekStorage.area();
    if (!area) {
      return 0;
    }
    var prefix = UTF8ToString(prefixPointer);
    var keys = [];
    try {
      for (var i = 0; i < area.length; i++) {
        var name = area.key(i);
        if (name !== null && name.indexOf(prefix) === 0) {
          keys.push(name.substring(prefix.length));
        }
      }
    } catch (e) {
      return 0;
    }
    return ZarvekStorage.text(JSON.stringify(keys));
  },

  zarvek_storage_get__deps: ['$ZarvekStorage', 'malloc'],
  zarvek_storage_get: function (itemPointer) {
    var area = ZarvekStorage.area();
    if (!area) {
      return 0;
    }
    try {
      var value = area.getItem(UTF8ToString(itemPointer));
      return value === null ? 0 : ZarvekStorage.text(value);
    } catch (e) {
      return 0;
    }
  },

  zarvek_storage_set__deps: ['$ZarvekStorage'],
  zarvek_storage_set: function (itemPointer, valuePointer) {
    var area = ZarvekStorage.area();
    if (!area) {
      return 0;
    }
    try {
      area.setItem(UTF8ToString(itemPointer), UTF8ToString(valuePointer));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zarvek_storage_remove__deps: ['$ZarvekStorage'],
  zarvek_storage_remove: function (itemPointer) {
    var area = ZarvekStorage.area();
    if (!area) {
      return 0;
    }
    try {
      area.removeItem(UTF8ToString(itemPointer));
      return 1;
    } catch (e) {
      return 0;
    }
  },
});
