/* Expected generated text: only a forward declaration of class Good. */
class Good;
