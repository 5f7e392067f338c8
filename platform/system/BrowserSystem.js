// The page's side of SystemClipboard, PortalHooks and LaunchParameters in the browser build.
mergeInto(LibraryManager.library, {
  $ZarvekSystem: {
    text: function (value) {
      var size = lengthBytesUTF8(value) + 1;
      var pointer = _malloc(size);
      stringToUTF8(value, pointer, size);
      return pointer;
    },
    // The old way, for pages where the clipboard API is missing (an insecure origin): a
    // selected text area and the copy command.
    copyBySelection: function (text) {
      var area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      var copied = false;
      try {
        copied = document.execCommand('copy');
      } catch (e) {
        copied = false;
      }
      document.body.removeChild(area);
      return copied;
    },
  },

  zarvek_clipboard_write__deps: ['$ZarvekSystem'],
  zarvek_clipboard_write: function (textPointer) {
    var text = UTF8ToString(textPointer);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      // Asynchronous: a refusal arrives later and falls back to the copy command.
      navigator.clipboard.writeText(text).catch(function () {
        ZarvekSystem.copyBySelection(text);
      });
      return 1;
    }
    return ZarvekSystem.copyBySelection(text) ? 1 : 0;
  },

  zarvek_portal_is_ready: function () {
    try {
      return typeof window.zarvekPortalIsReady === 'function' && window.zarvekPortalIsReady() ? 1 : 0;
    } catch (e) {
      console.warn('zarvekPortalIsReady failed:', e);
      return 0;
    }
  },

  zarvek_portal_call: function (hookPointer) {
    var hook = UTF8ToString(hookPointer);
    try {
      if (typeof window[hook] === 'function') {
        window[hook]();
      }
    } catch (e) {
      console.warn(hook + ' failed:', e);
    }
  },

  zarvek_launch_get__deps: ['$ZarvekSystem', 'malloc'],
  zarvek_launch_get: function (namePointer) {
    var value = null;
    try {
      value = new URLSearchParams(window.location.search).get(UTF8ToString(namePointer));
    } catch (e) {
      value = null;
    }
    return value === null ? 0 : ZarvekSystem.text(value);
  },

  zarvek_launch_share_link__deps: ['$ZarvekSystem', 'malloc'],
  zarvek_launch_share_link: function (namePointer, valuePointer) {
    try {
      var url = new URL(window.location.href);
      url.search = '';
      url.hash = '';
      url.searchParams.set(UTF8ToString(namePointer), UTF8ToString(valuePointer));
      return ZarvekSystem.text(url.toString());
    } catch (e) {
      return 0;
    }
  },
});
